// The device's history in the real console: opened from the log's menu by
// the mouse and the keyboard, showing the runs a store wrote for the
// device's identifier and the selected run's measurements, reading the file
// the settings name or the default place, and saying in the window, with no
// box, when there is no database or one it may not read, which it leaves as
// it was.
#include <sqlite3.h>
#include <stdlib.h>

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>

#include "core/texts.h"
#include "history/history_texts.h"
#include "history/sqlite_store.h"
#include "history/verdicts.h"
#include "support/console_under_test.h"
#include "support/event_loop.h"

namespace zmt {

using test_support::Find;
namespace fs = std::filesystem;

namespace {

// 2026-12-17 10:00:00 UTC.
constexpr std::int64_t kStartMs = 1797501600000;

// Opens a store of its own, writes the verdicts in the order given and releases the store on
// return. Failures end the run through qFatal, because a QVERIFY in a helper would only leave the
// helper and let the test go on without its data.
void Store(const std::string& path, const std::vector<DeviceVerdict>& verdicts) {
  auto opened = history::SqliteStore::Open(path);
  if (!std::holds_alternative<std::unique_ptr<history::SqliteStore>>(opened)) {
    qFatal("%s", std::get<history::HistoryError>(opened).text.c_str());
  }
  for (const DeviceVerdict& v : verdicts) {
    if (auto error = std::get<std::unique_ptr<history::SqliteStore>>(opened)->Store(v)) {
      qFatal("%s", error->text.c_str());
    }
  }
}

QStringList Row(const QTableWidget* table, int row) {
  QStringList cells;
  for (int column = 0; column < table->columnCount(); ++column) {
    // A cell without an item reads as an empty string, so a gap shows up as a difference in the
    // comparison and not as a crash.
    cells << (table->item(row, column) ? table->item(row, column)->text() : QString());
  }
  return cells;
}

QString Ini(const std::string& historyPath) {
  return QStringLiteral("[HISTORY]\npath=") + QString::fromStdString(historyPath) +
         QStringLiteral("\n");
}

}  // namespace

// QObject has to be the first base, as moc requires. A test that needs files calls NewFolder(),
// writes the settings and the database, and then calls StartInFolder(), so that the console finds
// them as it starts; a test without files calls Start() alone.
class HistoryWindowTest : public QObject, test_support::StartedConsole {
  Q_OBJECT

  QMenu* OpenMenu(QContextMenuEvent::Reason reason) {
    auto* log = Find<QPlainTextEdit>(w(), "mmRecieve");
    // Qt delivers a mouse request to a scroll area's viewport and a keyboard request to the widget
    // that has the focus, so each reason is sent where a real one would arrive.
    QWidget* target = reason == QContextMenuEvent::Mouse ? log->viewport() : log;
    QContextMenuEvent event(reason, QPoint(20, 20), target->mapToGlobal(QPoint(20, 20)));
    // Delivered synchronously: the menu has to be open when this returns, and a menu that ran its
    // own loop would hold the test here.
    QApplication::sendEvent(target, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) qFatal("no menu opened over the log");
    return menu;
  }
  // Opens the window as the operator does, from the log's menu.
  HistoryWindow* OpenHistory(QContextMenuEvent::Reason reason = QContextMenuEvent::Keyboard) {
    QMenu* menu = OpenMenu(reason);
    auto* entry = menu->findChild<QAction*>(QStringLiteral("showHistory"));
    if (!entry) qFatal("the log's menu has no history entry");
    entry->trigger();
    menu->close();
    // The window may appear on a later turn of the event loop, so it is waited for and not read
    // straight after the trigger.
    if (!QTest::qWaitFor([this] { return app->History() && app->History()->isVisible(); })) {
      qFatal("the history window did not open");
    }
    return app->History();
  }
  // Looked up afresh at each call. These helpers dereference the history window, so OpenHistory()
  // must have run first.
  QTableWidget* Runs() { return Find<QTableWidget>(*app->History(), "tblRuns"); }
  QTableWidget* Measurements() { return Find<QTableWidget>(*app->History(), "tblMeasurements"); }
  QString RunsLine() { return Find<QLabel>(*app->History(), "lbRuns")->text(); }

  // The start column's text of each run shown.
  QStringList Starts() {
    QStringList starts;
    for (int row = 0; row < Runs()->rowCount(); ++row) starts << Runs()->item(row, 0)->text();
    return starts;
  }

 private slots:
  void initTestCase() {
    // The start is shown in local time; the test fixes the zone.
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  void cleanup() {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    // Popups are closed first, because a failed check returns from its test early and can leave a
    // menu open over the log. The data folder variable is cleared last, so that the next test does
    // not inherit this one's place.
    Stop();
    ::unsetenv("XDG_DATA_HOME");
  }

  void theLogMenuOffersTheHistoryToTheMouseAndTheKeyboard_data() {
    // The reason travels as an int and is cast back in the test, so the enumeration needs no
    // registration with Qt's meta-type system.
    QTest::addColumn<int>("reason");
    QTest::newRow("mouse") << int(QContextMenuEvent::Mouse);
    QTest::newRow("Menu key, Shift+F10") << int(QContextMenuEvent::Keyboard);
  }
  void theLogMenuOffersTheHistoryToTheMouseAndTheKeyboard() {
    QFETCH(int, reason);
    Start();
    QMenu* menu = OpenMenu(QContextMenuEvent::Reason(reason));
    const QAction* last = menu->actions().constLast();
    QCOMPARE(last->objectName(), QStringLiteral("showHistory"));
    QCOMPARE(last->text(), QString::fromUtf8(texts::kLogMenuHistory));
    // A screen reader names the entry by its word.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(menu);
    // The accessible children follow the menu's entries, so the last child is the entry checked
    // just above.
    QAccessibleInterface* item = iface->child(iface->childCount() - 1);
    QCOMPARE(item->role(), QAccessible::MenuItem);
    QCOMPARE(item->text(QAccessible::Name), QString::fromUtf8(texts::kLogMenuHistory));
    menu->close();
    HistoryWindow* window = OpenHistory(QContextMenuEvent::Reason(reason));
    QCOMPARE(window->windowTitle(), QString::fromUtf8(history::window_texts::kTitle));
    QVERIFY(window->isWindow());
  }

  void theWindowShowsTheDevicesRunsAndTheSelectedRunsMeasurements_data() {
    QTest::addColumn<bool>("fromSettings");
    QTest::newRow("[HISTORY] path=") << true;
    QTest::newRow("the default place under XDG_DATA_HOME") << false;
  }
  void theWindowShowsTheDevicesRunsAndTheSelectedRunsMeasurements() {
    QFETCH(bool, fromSettings);
    // The folder comes first, since the settings, the variable and the database all take their
    // paths from it, and all three must be in place before the console starts.
    NewFolder();
    std::string path;
    if (fromSettings) {
      path = dir->Path("mashol/elozmenyek.sqlite3");
      dir->Write("zmtteszt.ini", Ini(path).toStdString());
    } else {
      ::setenv("XDG_DATA_HOME", dir->Path("adat").c_str(), 1);
      path = dir->Path("adat/zmtteszt/history.sqlite3");
    }
    DeviceVerdict older = test_support::SampleVerdict("1234567", kStartMs, 3);
    // 3,600,000 ms is one hour, so this run starts at 11:00:00. It differs from the older one in
    // station, outcome and number of measurements, so that mixed-up rows would show.
    DeviceVerdict newer = test_support::SampleVerdict("1234567", kStartMs + 3'600'000, 1);
    newer.station = "pad-2";
    newer.outcome = Outcome::Pass;
    newer.omittedMeasurements = 0;
    // The third verdict belongs to another device and must stay out of the first listing.
    Store(path, {older, newer, test_support::SampleVerdict("7654321", kStartMs + 60'000, 0)});
    StartInFolder();

    HistoryWindow* window = OpenHistory();
    // Until the device's identifier is known the window reads nothing.
    QCOMPARE(Runs()->rowCount(), 0);
    QCOMPARE(RunsLine(), QString::fromUtf8(history::window_texts::kNoIdentifier));

    app->SetHistoryIdentifier("1234567");
    QCOMPARE(Find<QLineEdit>(*window, "edtIdentifier")->text(), QStringLiteral("1234567"));
    // Setting the identifier reads the runs with no button pressed. They come newest first, the
    // reverse of the order in which they were stored.
    QCOMPARE(Runs()->rowCount(), 2);
    QCOMPARE(Row(Runs(), 0), (QStringList{"2026-12-17 11:00:00", "pad-2", "Kovács Éva",
                                          "beüzemelés.txt", "MEGFELELT"}));
    QCOMPARE(Row(Runs(), 1), (QStringList{"2026-12-17 10:00:00", "pad-1", "Kovács Éva",
                                          "beüzemelés.txt", "NEM FELELT MEG"}));
    // The newest run is selected, its measurements below.
    QCOMPARE(Measurements()->rowCount(), 1);
    QCOMPARE(Row(Measurements(), 0),
             (QStringList{"Tápfeszültség 0", "3300,5", "mV", "3000..3600", "MEGFELELT"}));

    Runs()->selectRow(1);
    QCOMPARE(Measurements()->rowCount(), 3);
    // An open upper limit is shown with nothing after the dots. The result is the one stored with
    // the run: 3301,5 lies above 3000 and is still listed as outside its limits.
    QCOMPARE(Row(Measurements(), 1), (QStringList{"Tápfeszültség 1", "3301,5", "mV", "3000..",
                                                  "NEM FELELT MEG – a határon kívül"}));
    QCOMPARE(Find<QLabel>(*window, "lbMeasurements")->text(),
             QStringLiteral("3 mérés. 4 további mérés nem fért a futás tárolt ítéletébe."));

    // Another device, typed by the operator and read with Enter.
    auto* field = Find<QLineEdit>(*window, "edtIdentifier");
    field->clear();
    QTest::keyClicks(field, QStringLiteral("7654321"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(Starts(), QStringList{"2026-12-17 10:01:00"});
    // This run has no measurements, so the rows of the run selected before must be gone from the
    // table.
    QCOMPARE(Measurements()->rowCount(), 0);
    QCOMPARE(Find<QLabel>(*window, "lbMeasurements")->text(),
             QString::fromUtf8(history::window_texts::kOmittedMeasurements).prepend("0 mérés. 4"));

    // Runs stored while the window is open show at the next reading.
    Store(path, {test_support::SampleVerdict("7654321", kStartMs + 120'000, 0)});
    Find<QPushButton>(*window, "btnRefresh")->click();
    QCOMPARE(Starts(), (QStringList{"2026-12-17 10:02:00", "2026-12-17 10:01:00"}));

    // An identifier read while the window is closed is the one it shows when
    // opened again.
    window->close();
    app->SetHistoryIdentifier("1234567");
    // The same object comes back: closing only hides the window. The identifier set in the
    // meantime replaces the 7654321 that was typed before.
    QCOMPARE(OpenHistory(), window);
    QCOMPARE(Find<QLineEdit>(*window, "edtIdentifier")->text(), QStringLiteral("1234567"));
    QCOMPARE(Runs()->rowCount(), 2);
  }

  void whatCannotBeReadIsALineInTheWindowAndTheFileIsLeftAsItWas_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("says");
    // An empty file name prepares nothing, so neither the database nor its folder exists when the
    // console starts.
    QTest::newRow("no database yet") << "" << QString::fromUtf8("még nem létezik");
    QTest::newRow("a newer schema") << "newer" << QString::fromUtf8("újabb változatú");
    QTest::newRow("not a database") << "garbage" << QString::fromUtf8("sérült");
  }
  void whatCannotBeReadIsALineInTheWindowAndTheFileIsLeftAsItWas() {
    QFETCH(QString, file);
    QFETCH(QString, says);
    NewFolder();
    const std::string path = dir->Path("adatok/history.sqlite3");
    if (file == "newer") {
      // SQLite creates a database file but not the folder it lies in.
      fs::create_directory(dir->Path("adatok"));
      sqlite3* db = nullptr;
      sqlite3_open(path.c_str(), &db);
      sqlite3_exec(db,
                   "PRAGMA journal_mode=WAL;"
                   "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT);"
                   "INSERT INTO meta VALUES('schema_version', '2');",
                   nullptr, nullptr, nullptr);
      // Closing the last connection moves the write-ahead log into the main file, so the bytes
      // read below hold the whole database. The file stays marked as WAL, a mode in which even a
      // reader can leave traces beside it.
      sqlite3_close(db);
    } else if (file == "garbage") {
      fs::create_directory(dir->Path("adatok"));
      // These bytes lack the header that every SQLite file begins with, so SQLite refuses them as
      // not being a database.
      dir->Write("adatok/history.sqlite3", std::string(4096, 'Z'));
    }
    // Read before the console starts, so any write by the console would show in the comparison at
    // the end.
    const std::string before = fs::exists(path) ? dir->Read("adatok/history.sqlite3") : "";
    dir->Write("zmtteszt.ini", Ini(path).toStdString());
    StartInFolder();

    HistoryWindow* window = OpenHistory();
    app->SetHistoryIdentifier("1234567");
    QCOMPARE(Runs()->rowCount(), 0);
    QVERIFY2(RunsLine().contains(says), qPrintable(RunsLine()));
    QVERIFY2(RunsLine().contains(QString::fromStdString(path)), qPrintable(RunsLine()));
    // A message of several lines, such as a raw error text passed through, would fail here.
    QVERIFY(!RunsLine().contains(QLatin1Char('\n')));
    // Said once more at the operator's request, still in the window alone.
    Find<QPushButton>(*window, "btnRefresh")->click();
    QVERIFY2(RunsLine().contains(says), qPrintable(RunsLine()));
    QVERIFY(!test_support::ModalOpenAfterQueued());
    QVERIFY(window->isVisible());
    if (file.isEmpty()) {
      // Looking for a history must not create one: even the folder named in the settings stays
      // absent.
      QVERIFY(!fs::exists(dir->Path("adatok")));
    } else {
      QCOMPARE(dir->Read("adatok/history.sqlite3"), before);
    }
  }

  void everyControlHasANameAndTabReachesEach() {
    Start();
    HistoryWindow* window = OpenHistory();
    window->activateWindow();
    // Without an active window QApplication::focusWidget() can be null, and the loop below
    // dereferences it.
    QVERIFY(QTest::qWaitForWindowActive(window));
    for (QWidget* widget : window->findChildren<QWidget*>()) {
      if (!widget->isVisible()) continue;
      // Captions are read as their fields' names; everything else is named.
      if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy()) continue;
      // Containers, viewports and the like take no focus and are passed over. Labels take none
      // either, but those without a field of their own carry text that must be readable.
      if (widget->focusPolicy() == Qt::NoFocus && !qobject_cast<QLabel*>(widget)) continue;
      QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
      QVERIFY2(iface && !iface->text(QAccessible::Name).isEmpty(),
               qPrintable(widget->metaObject()->className() + QStringLiteral(" ") +
                          widget->objectName()));
    }
    // Each caption leads to its field by its key.
    Find<QLineEdit>(*window, "edtIdentifier")->setFocus();
    QStringList visited;
    // Each name is noted before Tab is pressed, so the fourth press should wrap round to the first
    // field. QTableWidget by default uses Tab to step through its cells, so both tables must give
    // that up for the chain to get past them.
    for (int i = 0; i < 4; ++i) {
      visited << QApplication::focusWidget()->objectName();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, (QStringList{"edtIdentifier", "btnRefresh", "tblRuns", "tblMeasurements"}));
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("edtIdentifier"));
    // Alt+M is the key of the caption over the measurements, and a label's key moves the focus to
    // its buddy.
    QTest::keyClick(window, Qt::Key_M, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("tblMeasurements"));
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(!window->isVisible());
  }
};

}  // namespace zmt

// Runs the private slots in the order they are declared. A slot whose name ends in _data is not a
// test itself: it supplies the rows for the test of the same name, which runs once for each, with
// cleanup() after every row.
QTEST_MAIN(zmt::HistoryWindowTest)
#include "history_window_test.moc"
