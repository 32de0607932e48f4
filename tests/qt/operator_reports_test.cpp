// What the operator is told, through the real window: a link that does not
// open keeps the design's sentence and says below it what was opened and
// why, with the fix where there is one (serial devices are pseudo-terminals);
// a settings file that cannot be used says so at the start and at the close.
// Every box goes to standard error as one line too.
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSerialPort>
#include <QTest>
#include <vector>

#include "console/report_line.h"
#include "core/failure.h"
#include "core/texts.h"
#include "support/console_under_test.h"
#include "support/modal_closer.h"
#include "support/pty_pair.h"
#include "support/stderr_capture.h"

namespace zmt {

using test_support::Find;

namespace {

// Ticks the box and returns the error box's text and what reached standard
// error meanwhile.
std::pair<std::string, std::string> TickAndRead(QWidget& window, const char* box) {
  test_support::ModalCloser closer;
  std::string shown;
  closer.onClose = [&](QDialog* dialog) {
    shown = dialog->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text().toStdString();
    dialog->accept();
  };
  test_support::StderrCapture err;
  test_support::Click(window, box);
  if (closer.closed != 1) qFatal("no error box");
  return {shown, err.Stop()};
}

}  // namespace

class OperatorReportsTest : public QObject, test_support::StartedConsole {
  Q_OBJECT

 private slots:
  void cleanup() { Stop(); }

  void aSerialDeviceThatDoesNotOpenSaysWhy_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing" << QString::fromUtf8(texts::kSerialNotFound);
    QTest::newRow("busy") << "busy" << QString::fromUtf8(texts::kSerialBusy);
    QTest::newRow("permission denied") << "denied" << QString::fromUtf8(texts::kSerialPermission);
  }

  void aSerialDeviceThatDoesNotOpenSaysWhy() {
    QFETCH(QString, situation);
    QFETCH(QString, reason);
    test_support::PtyPair device;
    NewFolder();
    std::string path = device.SlavePath();
    QSerialPort holder;  // another program that has the device open
    if (situation == "missing") path = dir->Path("ttyUSB9");
    if (situation == "busy") {
      holder.setPortName(QString::fromStdString(path));
      QVERIFY(holder.open(QIODevice::ReadWrite));
    }
    if (situation == "denied") {
      if (::geteuid() == 0) QSKIP("root opens any device");
      QCOMPARE(::chmod(path.c_str(), 0), 0);
    }
    dir->Write("zmtteszt.ini", "[PORTS]\nCOM1=" + path + "\n");
    StartInFolder();

    const auto [shown, logged] = TickAndRead(w(), "chkCom");

    const std::string head = std::string(texts::kSerialOpenFailed) + "\n" + texts::kFailedDevice +
                             path + " (COM 1)\n" + reason.toStdString();
    QCOMPARE(shown.substr(0, head.size()), head);
    if (situation == "denied") {
      QVERIFY(shown.find("sudo usermod -aG dialout $USER") != std::string::npos);
    }
    if (situation == "missing") {
      QVERIFY(shown.find("/dev/serial/by-id/") != std::string::npos);
    }
    QCOMPARE(logged, ReportLine(texts::kErrorTitle, shown));
    QVERIFY(!app->Port().Open());
    QVERIFY(!Find<QCheckBox>(w(), "chkCom")->isChecked());
  }

  void aTcpAddressThatCannotBeUsedSaysWhy_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no address") << ""
                                << "23" << QString::fromUtf8(texts::kTcpNoAddress);
    QTest::newRow("port 0") << "127.0.0.1"
                            << "0" << QString::fromUtf8(texts::kTcpBadPort);
    QTest::newRow("no such service") << "127.0.0.1"
                                     << "nosuchservice" << QString::fromUtf8(texts::kTcpBadPort);
  }

  void aTcpAddressThatCannotBeUsedSaysWhy() {
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(QString, reason);
    Start();
    Find<QLineEdit>(w(), "edtTCP")->setText(address);
    Find<QLineEdit>(w(), "edtPort")->setText(port);

    const auto [shown, logged] = TickAndRead(w(), "chkTcp");

    const std::string shownAddress = address.isEmpty() ? texts::kNotGiven : address.toStdString();
    QCOMPARE(shown, std::string(texts::kTcpOpenFailed) + "\n" + texts::kFailedAddress +
                        shownAddress + texts::kFailedTcpPort + port.toStdString() + "\n" +
                        reason.toStdString());
    QCOMPARE(logged, ReportLine(texts::kErrorTitle, shown));
  }

  // Told once, at the start, in a box centred on the screen where the window
  // then appears; the close then ends the program without a second report.
  void aSettingsFileThatCannotBeUsedIsReportedAtTheStartOnly() {
    NewFolder();
    const std::string path = dir->Path("zmtteszt.ini");
    QCOMPARE(::mkfifo(path.c_str(), 0644), 0);
    test_support::ModalCloser closer;
    std::vector<std::string> shown;
    QPoint boxCentre;
    closer.onClose = [&](QDialog* box) {
      shown.push_back(
          box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text().toStdString());
      boxCentre = box->frameGeometry().center();
      auto* goOn = box->findChild<QPushButton*>(QStringLiteral("errorReportContinue"));
      if (goOn) {
        QTest::mouseClick(goOn, Qt::LeftButton);
      } else {
        box->accept();
      }
    };
    test_support::StderrCapture err;
    StartInFolder();
    QCOMPARE(closer.closed, 1);
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    QVERIFY2((boxCentre - screenCentre).manhattanLength() <= 4,
             qPrintable(QStringLiteral("box centred at %1,%2, the screen at %3,%4")
                            .arg(boxCentre.x())
                            .arg(boxCentre.y())
                            .arg(screenCentre.x())
                            .arg(screenCentre.y())));
    Click("btnClose");
    QVERIFY(!w().isVisible());
    QCOMPARE(closer.closed, 1);
    const std::string logged = err.Stop();

    QCOMPARE(shown[0], DescribeUnreadSettings(path, {FailureKind::NotRegularFile, ""}));
    QVERIFY(logged.find(ReportLine(texts::kWarningTitle, shown[0])) != std::string::npos);
    QVERIFY(logged.find(texts::kErrorReportTitle) == std::string::npos);
    struct stat st {};
    QCOMPARE(::stat(path.c_str(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
  }
};

}  // namespace zmt

QTEST_MAIN(zmt::OperatorReportsTest)
#include "operator_reports_test.moc"
