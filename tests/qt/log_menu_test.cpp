// The log's context menu on the real console: Qt's own entries in Hungarian,
// saving the log to a file, the graph entry, and what a screen reader is
// given when the menu opens; the design's boxes keep their own texts.
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "core/texts.h"
#include "support/console_under_test.h"
#include "support/event_loop.h"
#include "support/modal_closer.h"

namespace zmt {

using test_support::Find;

namespace {

// What the operator reads: the entry's text without its accelerator mark
// and without the shortcut Qt writes after a tab.
QString Shown(const QAction* action) {
  QString text = action->text().section(QLatin1Char('\t'), 0, 0);
  return text.remove(QLatin1Char('&'));
}

QStringList Entries(const QMenu* menu) {
  QStringList entries;
  for (const QAction* action : menu->actions()) {
    entries << (action->isSeparator() ? QStringLiteral("-") : Shown(action));
  }
  return entries;
}

// Qt's own entries for an editable plain text, in its Hungarian catalogue.
const QStringList kStandardEntries = {
    QStringLiteral("Visszavonás"), QStringLiteral("Újra"),    QStringLiteral("-"),
    QStringLiteral("Kivágás"),     QStringLiteral("Másolás"), QStringLiteral("Beillesztés"),
    QStringLiteral("Törlés"),      QStringLiteral("-"),       QStringLiteral("Összes kijelölése"),
};

}  // namespace

class LogMenuTest : public QObject, test_support::StartedConsole {
  Q_OBJECT

  QPlainTextEdit* log() { return Find<QPlainTextEdit>(w(), "mmRecieve"); }

  // Opens the log's menu as the operator does: the right mouse button over
  // the text, or the Menu key in the field.
  QMenu* OpenMenu(QContextMenuEvent::Reason reason = QContextMenuEvent::Mouse) {
    QWidget* target = reason == QContextMenuEvent::Mouse ? log()->viewport() : log();
    QContextMenuEvent event(reason, QPoint(20, 20), target->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(target, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) qFatal("no menu opened over the log");
    return menu;
  }
  QMenu* OpenFieldMenu(const char* name) {
    auto* field = Find<QWidget>(w(), name);
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                            field->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(field, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) qFatal("no menu opened over %s", name);
    return menu;
  }
  static QAction* Entry(QMenu* menu, const char* name) {
    auto* action = menu->findChild<QAction*>(QString::fromLatin1(name));
    return action;
  }

  // Saves the log through the menu, choosing `path` in the file dialog;
  // `boxes` gets each box that opened after it: title|button|text.
  void SaveThroughMenu(const QString& path, QStringList& boxes, int* dialogs = nullptr) {
    // The dialog's question whether to replace a file that is there opens
    // inside its accept, while the closer's handler runs: a closer of its
    // own says yes.
    test_support::ModalCloser replace([] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      return box && qobject_cast<QFileDialog*>(box->parentWidget());
    });
    replace.onClose = [](QDialog* box) {
      static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
    };
    test_support::ModalCloser closer;
    closer.onClose = [&](QDialog* dialog) {
      if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
        if (dialogs) ++*dialogs;
        // Typed whole into the name field, as an operator may: a folder that
        // does not exist cannot be browsed to.
        files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
        dialog->accept();  // QFileDialog's own accept, as its Save button does
      } else if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        boxes << box->windowTitle() + QLatin1Char('|') + box->button(QMessageBox::Ok)->text() +
                     QLatin1Char('|') + box->text();
        box->accept();
      }
    };
    QMenu* menu = OpenMenu();
    Entry(menu, "saveLog")->trigger();
    menu->close();
    // The save runs from the event loop; it is over once the dialog and any
    // box have closed and no modal window remains.
    QTRY_VERIFY(closer.closed >= 1 && !test_support::ModalOpenAfterQueued());
  }

 private slots:
  void init() { Start(); }
  void cleanup() {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    Stop();
  }

  void theLogMenuHoldsQtsEntriesInHungarianThenSaving_data() {
    QTest::addColumn<int>("reason");
    QTest::newRow("mouse") << int(QContextMenuEvent::Mouse);
    QTest::newRow("keyboard") << int(QContextMenuEvent::Keyboard);
  }
  void theLogMenuHoldsQtsEntriesInHungarianThenSaving() {
    QFETCH(int, reason);
    QMenu* menu = OpenMenu(QContextMenuEvent::Reason(reason));
    // The console gives the window its graph and the device's history, so
    // the menu offers them.
    const QStringList expected =
        kStandardEntries + QStringList{QStringLiteral("-"), QString::fromUtf8(texts::kLogMenuSave),
                                       QString::fromUtf8(texts::kLogMenuGraph),
                                       QString::fromUtf8(texts::kLogMenuHistory)};
    QCOMPARE(Entries(menu), expected);
  }

  void theGraphEntryAppearsOnceGivenAndCallsItsHandler() {
    int requested = 0;
    app->Window().SetOnGraphRequested([&requested] { ++requested; });
    QMenu* menu = OpenMenu();
    const QStringList expected =
        kStandardEntries + QStringList{QStringLiteral("-"), QString::fromUtf8(texts::kLogMenuSave),
                                       QString::fromUtf8(texts::kLogMenuGraph),
                                       QString::fromUtf8(texts::kLogMenuHistory)};
    QCOMPARE(Entries(menu), expected);
    Entry(menu, "showGraph")->trigger();
    menu->close();
    QTRY_COMPARE(requested, 1);
  }

  void theAnswerFieldsMenuIsHungarianToo() {
    auto* answer = Find<QLineEdit>(w(), "edtRecieve");
    std::unique_ptr<QMenu> menu(answer->createStandardContextMenu());
    const QStringList entries = Entries(menu.get());
    for (const char* entry :
         {"Visszavonás", "Kivágás", "Másolás", "Beillesztés", "Törlés", "Összes kijelölése"}) {
      QVERIFY2(entries.contains(QString::fromUtf8(entry)), entry);
    }
  }

  void savingWritesOneEntryALineInUtf8() {
    Memo& memo = app->Window().Controls().mmRecieve;
    memo.Clear();
    // More than one paragraph of the window's (32 lines each), an empty line
    // and accented text.
    std::vector<std::string> lines{":GP;:  Gépcím:0   Átvitel: 1200 ", "",
                                   "őű ŐŰ áéíóöúü – „idézet”"};
    for (int i = 0; i < 70; ++i) lines.push_back(":VDD;: " + std::to_string(3000 + i));
    for (const auto& line : lines) memo.AppendLine(line);

    const QString path = QString::fromStdString(dir->Path("napló.txt"));
    int dialogs = 0;
    QStringList boxes;
    SaveThroughMenu(path, boxes, &dialogs);
    QCOMPARE(boxes, QStringList());
    QCOMPARE(dialogs, 1);
    std::string expected;
    for (const auto& line : lines) expected += line + "\n";
    QCOMPARE(QString::fromStdString(dir->Read("napló.txt")), QString::fromStdString(expected));
    // Nothing but the settings file and the log beside it: no temporary left.
    QStringList left = QDir(QString::fromStdString(dir->Path(""))).entryList(QDir::Files);
    left.removeAll(QStringLiteral("zmtteszt.ini"));
    QCOMPARE(left, QStringList{QStringLiteral("napló.txt")});
  }

  void aSaveThatCannotBeWrittenWarnsOnceAndLeavesNoFile_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("why");
    QTest::newRow("no such folder") << "nincs" << false << QString::fromUtf8(texts::kFileNotFound);
    QTest::newRow("folder not writable")
        << "csak-olvashato" << true << QString::fromUtf8(texts::kFilePermission);
  }
  void aSaveThatCannotBeWrittenWarnsOnceAndLeavesNoFile() {
    QFETCH(QString, folder);
    QFETCH(bool, readOnly);
    QFETCH(QString, why);
    const std::filesystem::path where = dir->Path(folder.toStdString());
    if (readOnly) {
      if (::geteuid() == 0) QSKIP("root writes any folder; the ordinary user's run checks this");
      std::filesystem::create_directory(where);
      std::filesystem::permissions(
          where, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    }
    const QString path = QString::fromStdString((where / "napló.txt").string());
    QStringList boxes;
    SaveThroughMenu(path, boxes);
    QCOMPARE(boxes.size(), 1);
    const QStringList parts = boxes[0].split(QLatin1Char('|'));
    QCOMPARE(parts[0], QString::fromUtf8(texts::kWarningTitle));
    QCOMPARE(parts[1], QString::fromUtf8(texts::kOkButton));
    QVERIFY2(parts[2].startsWith(QString::fromUtf8(texts::kLogNotSaved)), qPrintable(parts[2]));
    QVERIFY2(parts[2].contains(QLatin1Char('\n') + path + QLatin1Char('\n')), qPrintable(parts[2]));
    QVERIFY2(parts[2].contains(why), qPrintable(parts[2]));
    QVERIFY2(parts[2].contains(QString::fromUtf8(texts::kLogNotSavedFix)), qPrintable(parts[2]));
    QVERIFY(!QFile::exists(path));
    if (readOnly) {
      QCOMPARE(QDir(QString::fromStdString(where.string())).entryList(QDir::Files), QStringList());
    }
  }

  void aSaveWhereTheSystemMakesNoFileSaysWhy() {
    // /proc is there, but the system makes no new file in it, for root or
    // anyone else. The dialog adds its ".txt".
    const QString why = QString::fromUtf8(texts::kFileNoNewFile);
    QStringList boxes;
    SaveThroughMenu(QStringLiteral("/proc/version"), boxes);
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].contains(QStringLiteral("\n/proc/version.txt\n")), qPrintable(boxes[0]));
    QVERIFY2(boxes[0].contains(why), qPrintable(boxes[0]));
    QVERIFY2(!boxes[0].contains(QString::fromUtf8(texts::kFileNotFound)), qPrintable(boxes[0]));
  }

  void theDesignsBoxKeepsItsOwnTextsUnderQtsHungarian() {
    // Qt's catalogue is in effect: its own word for a standard button is
    // Hungarian...
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Save"), QStringLiteral("Mentés"));
    // ...and the design's box still says what the design says.
    QString title, ok;
    test_support::ModalCloser closer;
    closer.onClose = [&](QDialog* dialog) {
      auto* box = qobject_cast<QMessageBox*>(dialog);
      title = box->windowTitle();
      ok = box->button(QMessageBox::Ok)->text();
      box->accept();
    };
    Click("btnSend");  // outside service mode: a warning
    QTRY_COMPARE(closer.closed, 1);
    QCOMPARE(title, QStringLiteral("Warning"));
    QCOMPARE(ok, QStringLiteral("OK"));
  }

  void aScreenReaderIsGivenTheOpenMenuAndEveryEntry_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("menuName");
    QTest::newRow("log") << "mmRecieve" << QString::fromUtf8(texts::kLogMenuName);
    QTest::newRow("answer") << "edtRecieve" << QString::fromUtf8(texts::kAnswerMenuName);
  }
  void aScreenReaderIsGivenTheOpenMenuAndEveryEntry() {
    QFETCH(QString, field);
    QFETCH(QString, menuName);
    app->Window().SetOnGraphRequested([] {});
    QMenu* menu = field == "mmRecieve" ? OpenMenu() : OpenFieldMenu(qPrintable(field));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(menu);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::PopupMenu);
    QCOMPARE(iface->text(QAccessible::Name), menuName);
    QVERIFY(!iface->state().invisible);
    QCOMPARE(iface->childCount(), menu->actions().size());
    for (int i = 0; i < iface->childCount(); ++i) {
      QAccessibleInterface* item = iface->child(i);
      const QAction* action = menu->actions().at(i);
      if (action->isSeparator()) {
        QCOMPARE(item->role(), QAccessible::Separator);
        continue;
      }
      QCOMPARE(item->role(), QAccessible::MenuItem);
      // The entry's word alone, its shortcut apart, as the menu still draws it.
      QCOMPARE(item->text(QAccessible::Name), Shown(action));
      QCOMPARE(item->text(QAccessible::Accelerator).isEmpty(), action->shortcut().isEmpty());
      if (!action->shortcut().isEmpty()) {
        QCOMPARE(item->text(QAccessible::Accelerator),
                 action->shortcut().toString(QKeySequence::NativeText));
      }
    }
    // Qt's entries keep their shortcuts: only where they are written moved.
    const QAction* copy = menu->actions().at(kStandardEntries.indexOf(QStringLiteral("Másolás")));
    QCOMPARE(copy->shortcut(), QKeySequence(QKeySequence::Copy));
  }
};

}  // namespace zmt

QTEST_MAIN(zmt::LogMenuTest)
#include "log_menu_test.moc"
