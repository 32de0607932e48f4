// The window's saves on a full disk, each over a file already there: the
// log (its menu's "Napló mentése…") and the graph window's picture and
// data. Runs through support/with_small_tmpfs.sh, in a small tmpfs of its
// own that the test fills: the save warns with the path and why, the old
// file keeps its bytes, and nothing else is left in the folder; once there
// is room again, the same save replaces the file. The session record that
// meets the full disk in the middle of a line ends with a whole line.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/texts.h"
#include "session/session_record_file.h"
#include "support/box_reader.h"
#include "support/console_under_test.h"
#include "support/event_loop.h"

namespace zmt {

using test_support::Find;

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

QStringList FilesIn(const std::string& folder) {
  return QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden);
}

}  // namespace

class FullDiskSaveTest : public QObject, test_support::StartedConsole {
  Q_OBJECT

  std::string disk;  // the small tmpfs
  std::string filler;

  // Fills the disk to its last byte with a file of its own.
  void FillDisk() {
    std::FILE* file = std::fopen(filler.c_str(), "wb");
    QVERIFY(file != nullptr);
    std::setvbuf(file, nullptr, _IONBF, 0);
    static const char block[4096] = {};
    while (std::fwrite(block, 1, sizeof block, file) == sizeof block) {
    }
    while (std::fwrite(block, 1, 1, file) == 1) {
    }
    QCOMPARE(errno, ENOSPC);
    std::fclose(file);
  }

  // Opens the log's menu over the log and triggers the named entry.
  void Trigger(const char* entry) {
    auto* log = Find<QPlainTextEdit>(w(), "mmRecieve");
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                            log->viewport()->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(log->viewport(), &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) qFatal("no menu opened over the log");
    menu->findChild<QAction*>(QString::fromLatin1(entry))->trigger();
    menu->close();
  }

  // Saves as the operator does, typing `path` into the file dialog; each
  // box that opens meanwhile is read into `boxes`.
  void Save(const QString& which, const std::string& path, QStringList& boxes) {
    test_support::BoxReader reader;
    // The file dialog's own question whether to replace the file opens
    // inside its accept, while the reader's handler runs: a closer of its
    // own answers it.
    test_support::ModalCloser replace([] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      return box && qobject_cast<QFileDialog*>(box->parentWidget());
    });
    replace.onClose = [](QDialog* box) {
      static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
    };
    int dialogs = 0;
    auto readBox = reader.closer.onClose;
    reader.closer.onClose = [&](QDialog* dialog) {
      if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
        ++dialogs;
        files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(QString::fromStdString(path));
        dialog->accept();
      } else {
        readBox(dialog);
      }
    };
    if (which == "log") {
      Trigger("saveLog");
    } else {
      app->Graph()->findChild<QPushButton*>(which)->click();
    }
    QTRY_VERIFY(dialogs == 1 && !QApplication::activeModalWidget());
    QCOMPARE(replace.closed, 1);
    // A box the save opens comes from the event loop, queued by the reporter.
    QTRY_VERIFY(!test_support::ModalOpenAfterQueued());
    boxes = reader.texts;
  }

 private slots:
  void initTestCase() {
    const char* place = std::getenv("ZMT_SMALL_TMPFS");
    if (!place) QSKIP("needs a small tmpfs: run through tests/support/with_small_tmpfs.sh");
    disk = place;
    filler = disk + "/filler";
  }
  void cleanup() {
    Stop();
    std::filesystem::remove_all(disk + "/saves");
    std::filesystem::remove(filler);
    std::filesystem::remove(disk + "/record.jsonl");
  }

  void aSaveOnAFullDiskWarnsAndKeepsTheOldFile_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("warning");
    QTest::newRow("log") << "log" << QString::fromUtf8(texts::kLogNotSaved);
    QTest::newRow("graph picture") << "btnSaveImage" << QString::fromUtf8(texts::kGraphImageFailed);
    QTest::newRow("graph data") << "btnSaveData" << QString::fromUtf8(texts::kGraphDataFailed);
  }
  void aSaveOnAFullDiskWarnsAndKeepsTheOldFile() {
    QFETCH(QString, which);
    QFETCH(QString, warning);
    Start();
    // Something in the log and in the graph to save.
    auto* log = Find<QPlainTextEdit>(w(), "mmRecieve");
    log->setFocus();
    QTest::keyClicks(log, QStringLiteral("egy sor a naploban"));
    if (which != "log") {
      Trigger("showGraph");
      QTRY_VERIFY(app->Graph() != nullptr);
      app->Graph()->AddReading({":VDD;", 3300, "Tápfeszültség lekérdezés", "mV", -1, {}});
      app->Graph()->AddReading({":VDD;", 3301, "Tápfeszültség lekérdezés", "mV", -1, {}});
    }
    const std::string folder = disk + "/saves";
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/mentes.txt";
    const std::string old = "a korábbi mentés\n";
    std::ofstream(path, std::ios::binary) << old;
    FillDisk();

    QStringList boxes;
    Save(which, path, boxes);
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].startsWith(warning), qPrintable(boxes[0]));
    QVERIFY2(boxes[0].contains(QString::fromStdString(path)), qPrintable(boxes[0]));
    QVERIFY2(boxes[0].contains(QString::fromUtf8(texts::kFileNoSpace)), qPrintable(boxes[0]));
    QCOMPARE(Read(path), old);
    QCOMPARE(FilesIn(folder), QStringList{"mentes.txt"});

    // With room again, the same save replaces the file, and leaves nothing else.
    std::filesystem::remove(filler);
    Save(which, path, boxes);
    QCOMPARE(boxes, QStringList());
    const std::string saved = Read(path);
    QVERIFY(!saved.empty());
    QVERIFY(saved != old);
    QCOMPARE(FilesIn(folder), QStringList{"mentes.txt"});
  }

  void aRecordThatMeetsAFullDiskMidLineEndsWithAWholeLine() {
    // One free page (4 KiB) left: the first line fits, the second is cut.
    const std::string gap = disk + "/gap";
    std::ofstream(gap, std::ios::binary) << std::string(4096, 'g');
    FillDisk();
    std::filesystem::remove(gap);
    const std::string path = disk + "/record.jsonl";
    std::vector<Failure> told;
    {
      SessionRecordFile record(path, [&](const Failure& why) { told.push_back(why); });
      record.Append(std::string(3000, 'a'));
      record.Append(std::string(3000, 'b'));
      record.Append(std::string(10, 'c'));
    }
    QCOMPARE(told.size(), std::size_t{1});
    QCOMPARE(int(told[0].kind), int(FailureKind::NoSpace));
    QCOMPARE(Read(path), std::string(3000, 'a') + "\n");
  }
};

}  // namespace zmt

QTEST_MAIN(zmt::FullDiskSaveTest)
#include "full_disk_save_test.moc"
