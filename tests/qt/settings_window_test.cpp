// The settings file through the real window: a restart shows what the last
// close saved, and a close that cannot save stays open with a way out.
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "support/console_under_test.h"
#include "support/modal_closer.h"

namespace zmt {

using test_support::Find;

class SettingsWindowTest : public QObject {
  Q_OBJECT

  static void TypeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }

  static void ClickClose(QWidget& window) {
    QTest::mouseClick(Find<QPushButton>(window, "btnClose"), Qt::LeftButton);
  }

 private slots:
  void aRestartShowsWhatTheOperatorLeft() {
    test_support::TempDir dir;
    {
      auto app = test_support::StartConsole(dir);
      QWidget& w = app->Window();
      auto* cbCom = Find<QComboBox>(w, "cbCom");
      cbCom->setFocus();
      QTest::keyClick(cbCom, Qt::Key_Down);
      QTest::keyClick(cbCom, Qt::Key_Down);
      auto* cbBaud = Find<QComboBox>(w, "cbBaud");
      cbBaud->setFocus();
      QTest::keyClick(cbBaud, Qt::Key_End);
      TypeInto(Find<QLineEdit>(w, "edtTCP"), QStringLiteral("device.local"));
      TypeInto(Find<QLineEdit>(w, "edtPort"), QStringLiteral("2323"));
      TypeInto(Find<QLineEdit>(w, "edtMachineID"), QStringLiteral("65"));
      ClickClose(w);
      QVERIFY(!w.isVisible());
    }
    auto app = test_support::StartConsole(dir);
    QWidget& w = app->Window();
    QCOMPARE(Find<QComboBox>(w, "cbCom")->currentText(), QStringLiteral("COM 3"));
    QCOMPARE(Find<QComboBox>(w, "cbBaud")->currentText(), QStringLiteral("115200"));
    QCOMPARE(Find<QLineEdit>(w, "edtTCP")->text(), QStringLiteral("device.local"));
    QCOMPARE(Find<QLineEdit>(w, "edtPort")->text(), QStringLiteral("2323"));
    QCOMPARE(Find<QLineEdit>(w, "edtMachineID")->text(), QStringLiteral("65"));
  }

  void aCloseThatCannotSaveIsReportedAndTheWindowStays() {
    test_support::TempDir dir;
    auto app = test_support::StartConsole(dir);
    QWidget& w = app->Window();
    std::filesystem::create_directory(dir.Path("zmtteszt.ini"));

    test_support::ModalCloser closer;
    QString reported;
    closer.onClose = [&](QDialog* box) {
      reported = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
      QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("errorReportContinue")),
                        Qt::LeftButton);
    };
    ClickClose(w);
    QTRY_COMPARE(closer.closed, 1);
    QVERIFY(reported.contains(
        QString::fromStdString("Unable to write to " + dir.Path("zmtteszt.ini"))));
    QVERIFY(w.isVisible());

    std::filesystem::remove(dir.Path("zmtteszt.ini"));
    ClickClose(w);
    QVERIFY(!w.isVisible());
    QVERIFY(std::filesystem::is_regular_file(dir.Path("zmtteszt.ini")));
  }

  void theErrorReportOffersAWayOutOfTheProgram() {
    test_support::TempDir dir;
    auto app = test_support::StartConsole(dir);
    std::filesystem::create_directory(dir.Path("zmtteszt.ini"));
    test_support::ModalCloser closer;
    closer.onClose = [](QDialog* box) {
      QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("errorReportQuit")),
                        Qt::LeftButton);
    };
    QTimer::singleShot(0, [&] { ClickClose(app->Window()); });
    QCOMPARE(QCoreApplication::exec(), 1);
    QCOMPARE(closer.closed, 1);
  }

  // The end of a desktop session (the session manager's "die") reaches the
  // program as a quit event for the application, which Qt answers by
  // closing each window as its close button does: the settings are saved,
  // and a close that cannot save them keeps the program running.
  void theSessionsQuitRunsTheClose() {
    test_support::TempDir dir;
    auto app = test_support::StartConsole(dir);
    QWidget& w = app->Window();
    std::filesystem::create_directory(dir.Path("zmtteszt.ini"));
    test_support::ModalCloser closer;
    closer.onClose = [](QDialog* box) {
      QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("errorReportContinue")),
                        Qt::LeftButton);
    };
    QEvent refused(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &refused);
    QVERIFY(!refused.isAccepted());
    QTRY_COMPARE(closer.closed, 1);
    QVERIFY(w.isVisible());

    std::filesystem::remove(dir.Path("zmtteszt.ini"));
    QTimer::singleShot(0, [] {
      QEvent quit(QEvent::Quit);
      QCoreApplication::sendEvent(qApp, &quit);
    });
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!w.isVisible());
    QVERIFY(std::filesystem::is_regular_file(dir.Path("zmtteszt.ini")));
  }
};

}  // namespace zmt

QTEST_MAIN(zmt::SettingsWindowTest)
#include "settings_window_test.moc"
