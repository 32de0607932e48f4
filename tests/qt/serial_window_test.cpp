// End to end over a serial link: the settings file maps COM 2 to a
// pseudo-terminal, the operator opens it in the real window and sends.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "support/console_under_test.h"
#include "support/pty_pair.h"

namespace zmt {

using test_support::Find;

class SerialWindowTest : public QObject, test_support::StartedConsole {
  Q_OBJECT

 private slots:
  void cleanup() { Stop(); }

  void aMappedComPortOpensAndCarriesTheCommand() {
    test_support::PtyPair device;
    Start("[PORTS]\nCOM2=" + device.SlavePath() + "\n[COMMUNICATION]\nCOMNUM=1\nCOMBAUD=4\n");
    QCOMPARE(Find<QComboBox>(w(), "cbCom")->currentText(), QStringLiteral("COM 2"));

    Click("chkCom");
    QVERIFY(app->Port().Open());
    QVERIFY(!Find<QComboBox>(w(), "cbCom")->isEnabled());
    const QImage indicator = Find<QWidget>(w(), "shpCom")->grab().toImage();
    QCOMPARE(indicator.pixelColor(8, 8), QColor(0, 128, 0));

    // Service mode over the serial line: the request, exactly nine bytes.
    Click("chkService");
    QCOMPARE(device.Receive(9), std::string("\x5A\x13\xB7\x2C\x91\x6E\xD4\x38\x00", 9));
    device.Send("SS\r\n");
    QTRY_VERIFY(Find<QPushButton>(w(), "btnSend")->isEnabled());

    auto* cbCmd = Find<QComboBox>(w(), "cbCmd");
    cbCmd->setFocus();
    QTest::keyClick(cbCmd, Qt::Key_End);
    Click("btnSend");
    QCOMPARE(device.Receive(5), std::string(":VER;"));
    // A version line with a byte of the device's code page: 0xE9 is "é".
    device.Send("V1.2\xE9x tail\r\n");
    QTRY_COMPARE(Find<QLineEdit>(w(), "edtRecieve")->text(), QString::fromUtf8("1.2éx"));
    QTRY_COMPARE(Find<QPlainTextEdit>(w(), "mmRecieve")->toPlainText(),
                 QString::fromUtf8(":VER;: 1.2éx"));

    // The settings file's [PORTS] survives the close untouched.
    Click("btnClose");
    QVERIFY(dir->Read("zmtteszt.ini").find("[PORTS]\nCOM2=" + device.SlavePath() + "\n") == 0);
  }
};

}  // namespace zmt

QTEST_MAIN(zmt::SerialWindowTest)
#include "serial_window_test.moc"
