// End to end over a serial link: the settings file maps COM 2 to a
// pseudo-terminal, the operator opens it in the real window and sends.
#include <QCheckBox>
#include <QComboBox>
#include <QTest>

#include "support/console_under_test.h"
#include "support/pty_pair.h"

namespace zmt {

using test_support::Find;

class SerialWindowTest : public QObject {
  Q_OBJECT

  static void Click(QWidget& window, const char* name) {
    QTest::mouseClick(Find<QWidget>(window, name), Qt::LeftButton, {}, QPoint(6, 8));
  }

 private slots:
  void aMappedComPortOpensAndCarriesTheCommand() {
    test_support::PtyPair device;
    test_support::TempDir dir;
    dir.Write("zmtteszt.ini",
              "[PORTS]\nCOM2=" + device.SlavePath() + "\n[COMMUNICATION]\nCOMNUM=1\nCOMBAUD=4\n");
    auto app = test_support::StartConsole(dir);
    QWidget& w = app->Window();
    QCOMPARE(Find<QComboBox>(w, "cbCom")->currentText(), QStringLiteral("COM 2"));

    Click(w, "chkCom");
    QVERIFY(app->Port().Open());
    QVERIFY(!Find<QComboBox>(w, "cbCom")->isEnabled());
    const QImage indicator = Find<QWidget>(w, "shpCom")->grab().toImage();
    QCOMPARE(indicator.pixelColor(8, 8), QColor(0, 128, 0));

    Click(w, "chkService");
    auto* cbCmd = Find<QComboBox>(w, "cbCmd");
    cbCmd->setFocus();
    QTest::keyClick(cbCmd, Qt::Key_End);
    Click(w, "btnSend");
    QCOMPARE(device.Receive(5), std::string(":VER;"));

    // The settings file's [PORTS] survives the close untouched.
    Click(w, "btnClose");
    QVERIFY(dir.Read("zmtteszt.ini").find("[PORTS]\nCOM2=" + device.SlavePath() + "\n") == 0);
  }
};

}  // namespace zmt

QTEST_MAIN(zmt::SerialWindowTest)
#include "serial_window_test.moc"
