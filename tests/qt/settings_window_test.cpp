// The settings file through the real window: a restart shows what the last
// close saved, the file's 8-bit text survives the window, a file the console
// does not read is reported, and a close that cannot save stays open with a
// way out.
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "console/qt/qt_text.h"
#include "core/texts.h"
#include "support/box_reader.h"
#include "support/console_under_test.h"
#include "support/modal_closer.h"

namespace zmt {

using namespace std::string_literals;
using test_support::Find;

class SettingsWindowTest : public QObject, test_support::StartedConsole {
  Q_OBJECT

  // A letter outside Latin-1 (ő, ű, a CJK character) has no key code of its
  // own: it arrives as a key event that carries only its text, as from a
  // Hungarian keyboard layout or an input method.
  static void TypeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    for (const QChar c : text) {
      if (c.unicode() < 0x100) {
        QTest::keyClicks(edit, QString(c));
      } else {
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
      }
    }
  }

 private slots:
  void cleanup() { Stop(); }

  void aRestartShowsWhatTheOperatorLeft() {
    Start();
    auto* cbCom = Find<QComboBox>(w(), "cbCom");
    cbCom->setFocus();
    QTest::keyClick(cbCom, Qt::Key_Down);
    QTest::keyClick(cbCom, Qt::Key_Down);
    auto* cbBaud = Find<QComboBox>(w(), "cbBaud");
    cbBaud->setFocus();
    QTest::keyClick(cbBaud, Qt::Key_End);
    TypeInto(Find<QLineEdit>(w(), "edtTCP"), QStringLiteral("device.local"));
    TypeInto(Find<QLineEdit>(w(), "edtPort"), QStringLiteral("2323"));
    TypeInto(Find<QLineEdit>(w(), "edtMachineID"), QStringLiteral("65"));
    Click("btnClose");
    QVERIFY(!w().isVisible());
    StartInFolder();
    QCOMPARE(Find<QComboBox>(w(), "cbCom")->currentText(), QStringLiteral("COM 3"));
    QCOMPARE(Find<QComboBox>(w(), "cbBaud")->currentText(), QStringLiteral("115200"));
    QCOMPARE(Find<QLineEdit>(w(), "edtTCP")->text(), QStringLiteral("device.local"));
    QCOMPARE(Find<QLineEdit>(w(), "edtPort")->text(), QStringLiteral("2323"));
    QCOMPARE(Find<QLineEdit>(w(), "edtMachineID")->text(), QStringLiteral("65"));
  }

  void aCloseThatCannotSaveIsReportedAndTheWindowStays() {
    Start();
    std::filesystem::create_directory(dir->Path("zmtteszt.ini"));

    test_support::BoxReader boxes;
    Click("btnClose");
    QTRY_COMPARE(boxes.texts.size(), 1);
    QVERIFY(boxes.texts.last().contains(
        QString::fromStdString("Unable to write to " + dir->Path("zmtteszt.ini"))));
    QVERIFY(w().isVisible());

    std::filesystem::remove(dir->Path("zmtteszt.ini"));
    Click("btnClose");
    QVERIFY(!w().isVisible());
    QVERIFY(std::filesystem::is_regular_file(dir->Path("zmtteszt.ini")));
  }

  // The file's 8-bit text through a real start and close: the accents show,
  // nothing the operator leaves changes, and what is typed is written in the
  // same code page (or, when the code page lacks a character, not at all).
  void eightBitValuesSurviveTheWindowAndTypedOnesAreWrittenInTheCodePage() {
    const std::string file =
        "; k\xF6sz\xF6n\xE9s\r\n[COMMUNICATION]\r\nCOMNUM=1\r\nCOMBAUD=2\r\n"
        "IP=g\xE9p\x81\xA0\xFF\r\nPORT=\x84\x93\x01\r\nMACHINEID=\xF5\0\xFB\r\n"s;
    Start(file);
    QCOMPARE(Find<QLineEdit>(w(), "edtTCP")->text(), QStringLiteral("gép\u0081\u00A0\u02D9"));
    QCOMPARE(Find<QLineEdit>(w(), "edtPort")->text(), QStringLiteral("„“\u0001"));
    QCOMPARE(Find<QLineEdit>(w(), "edtMachineID")->text(), QStringLiteral("ő\u0000ű"));
    Click("btnClose");
    QVERIFY(!w().isVisible());
    QVERIFY(dir->Read("zmtteszt.ini") == file);
    StartInFolder();
    TypeInto(Find<QLineEdit>(w(), "edtTCP"), QStringLiteral("tűző.local"));
    TypeInto(Find<QLineEdit>(w(), "edtPort"), QStringLiteral("日"));
    test_support::BoxReader boxes;
    Click("btnClose");
    QTRY_COMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts.last().contains(QStringLiteral("PORT: „日” (U+65E5)")),
             qPrintable(boxes.texts.last()));
    QVERIFY(w().isVisible());
    QVERIFY(dir->Read("zmtteszt.ini") == file);

    TypeInto(Find<QLineEdit>(w(), "edtPort"), QStringLiteral("23"));
    Click("btnClose");
    QVERIFY(!w().isVisible());
    QVERIFY(dir->Read("zmtteszt.ini") ==
            "; k\xF6sz\xF6n\xE9s\r\n[COMMUNICATION]\r\nCOMNUM=1\r\nCOMBAUD=2\r\n"
            "IP=t\xFBz\xF5.local\r\nPORT=23\r\nMACHINEID=\xF5\0\xFB\r\n"s);
  }

  // A file an editor saved in UTF-16: the start says so and shows the design
  // values, and no close writes an 8-bit section into it.
  void aUtf16FileIsReportedAtTheStartAndNeverWritten() {
    std::string file = "\xFF\xFE";
    for (char c : std::string("[COMMUNICATION]\r\nIP=10.0.0.9\r\n")) file += {c, '\0'};
    test_support::ModalCloser closer;
    QStringList shown;
    closer.onClose = [&](QDialog* box) {
      shown << box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
      if (auto* goOn = box->findChild<QPushButton*>(QStringLiteral("errorReportContinue"))) {
        QTest::mouseClick(goOn, Qt::LeftButton);
      } else {
        box->accept();
      }
    };
    Start(file);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0], ToQt(std::string(texts::kSettingsUnread) + "\n" + dir->Path("zmtteszt.ini") +
                            "\n" + texts::kFileWideEncoding + "\n" + texts::kFileWideEncodingFix));
    QCOMPARE(Find<QLineEdit>(w(), "edtTCP")->text(), QStringLiteral("127.0.0.1"));

    // Told at the start that nothing will be saved: Bezár just closes.
    Click("btnClose");
    QVERIFY(!w().isVisible());
    QCOMPARE(closer.closed, 1);
    QVERIFY(dir->Read("zmtteszt.ini") == file);
  }

  void theErrorReportOffersAWayOutOfTheProgram() {
    Start();
    std::filesystem::create_directory(dir->Path("zmtteszt.ini"));
    test_support::ModalCloser closer;
    closer.onClose = [](QDialog* box) {
      QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("errorReportQuit")),
                        Qt::LeftButton);
    };
    QTimer::singleShot(0, [&] { Click("btnClose"); });
    QCOMPARE(QCoreApplication::exec(), 1);
    QCOMPARE(closer.closed, 1);
  }

  // The end of a desktop session (the session manager's "die") reaches the
  // program as a quit event for the application, which Qt answers by
  // closing each window as its close button does: the settings are saved,
  // and a close that cannot save them keeps the program running.
  void theSessionsQuitRunsTheClose() {
    Start();
    std::filesystem::create_directory(dir->Path("zmtteszt.ini"));
    test_support::ModalCloser closer;
    closer.onClose = [](QDialog* box) {
      QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("errorReportContinue")),
                        Qt::LeftButton);
    };
    QEvent refused(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &refused);
    QVERIFY(!refused.isAccepted());
    QTRY_COMPARE(closer.closed, 1);
    QVERIFY(w().isVisible());

    std::filesystem::remove(dir->Path("zmtteszt.ini"));
    QTimer::singleShot(0, [] {
      QEvent quit(QEvent::Quit);
      QCoreApplication::sendEvent(qApp, &quit);
    });
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!w().isVisible());
    QVERIFY(std::filesystem::is_regular_file(dir->Path("zmtteszt.ini")));
  }
};

}  // namespace zmt

QTEST_MAIN(zmt::SettingsWindowTest)
#include "settings_window_test.moc"
