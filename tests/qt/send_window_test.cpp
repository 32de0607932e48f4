// End to end: the real window, clicked, sends commands to a TCP peer.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "core/texts.h"
#include "support/box_reader.h"
#include "support/console_under_test.h"
#include "support/modal_closer.h"
#include "support/telnet_peer.h"

namespace zmt {

using test_support::Find;

class SendWindowTest : public QObject, test_support::StartedConsole {
  Q_OBJECT

  std::unique_ptr<test_support::TelnetPeer> peer;

  void PickCommand(int row) {
    auto* cbCmd = Find<QComboBox>(w(), "cbCmd");
    cbCmd->setFocus();
    QTest::keyClick(cbCmd, Qt::Key_Home);
    for (int i = 0; i < row; ++i) QTest::keyClick(cbCmd, Qt::Key_Down);
  }

  // Starts the console (with a settings file when given), opens the TCP link
  // to the peer and enters service mode: the peer receives the request frame
  // and confirms it.
  void StartInServiceMode(const std::optional<std::string>& ini, const std::string& expectedFrame) {
    Start(ini);
    auto* port = Find<QLineEdit>(w(), "edtPort");
    port->setFocus();
    port->selectAll();
    QTest::keyClicks(port, QString::fromStdString(peer->Port()));
    Click("chkTcp");
    QVERIFY(peer->Accept());
    QVERIFY(Find<QCheckBox>(w(), "chkService")->isEnabled());
    Click("chkService");
    QVERIFY(Find<QCheckBox>(w(), "chkService")->isChecked());
    QVERIFY(!Find<QPushButton>(w(), "btnSend")->isEnabled());  // waiting for the device
    QCOMPARE(peer->Received(expectedFrame.size()), expectedFrame);
    peer->Clear();
    peer->Send("SS\r\n");
    QTRY_VERIFY(Find<QPushButton>(w(), "btnSend")->isEnabled());
    QVERIFY(app->Form1().ServiceActive);
    QCOMPARE(Find<QWidget>(w(), "shpService")->grab().toImage().pixelColor(8, 8),
             QColor(0, 128, 0));
  }

 private slots:
  void init() {
    peer = std::make_unique<test_support::TelnetPeer>();
    // Address 0 after the default access code; CR is sent as CR NUL on telnet.
    StartInServiceMode(std::nullopt, std::string("\x5A\x13\xB7\x2C\x91\x6E\xD4\x38\x00", 9));
  }
  void cleanup() {
    Stop();
    peer.reset();
  }

  // The typical exchange: a reading, decoded into the field and the log; then
  // unticking the box leaves service mode.
  void anAnswerIsDecodedIntoTheFieldAndTheLog() {
    PickCommand(0);  // "ADC lekérdezés"
    auto* cbParam = Find<QComboBox>(w(), "cbParam");
    cbParam->setFocus();
    QTest::keyClicks(cbParam, QStringLiteral("2"));
    Click("btnSend");
    QCOMPARE(peer->Received(6), std::string(":ADC2;"));
    peer->Send("00FF\r\n");
    auto* log = Find<QPlainTextEdit>(w(), "mmRecieve");
    QTRY_COMPARE(log->toPlainText(), QStringLiteral(":ADC2;: 255"));
    QCOMPARE(Find<QLineEdit>(w(), "edtRecieve")->text(), QStringLiteral("255"));

    peer->Clear();
    Click("chkService");
    QCOMPARE(peer->Received(6), std::string(":NORM;"));
    QVERIFY(!app->Form1().ServiceActive);
  }

  // The reader consumes what the device sends, so nothing piles up in the
  // port however much arrives; the console answers the operator afterwards.
  void aTalkativeDeviceLeavesNothingWaitingInThePort() {
    std::string flood;
    while (flood.size() < 300'000) flood += "00FF\r\n";
    const std::uint64_t before = app->Port().BytesRead();
    peer->Send(flood);
    QTRY_COMPARE_WITH_TIMEOUT(app->Port().BytesRead(), before + flood.size(), 20000);
    QCOMPARE(app->Port().Waiting(), std::size_t{0});
    QVERIFY(app->Form1().RxBuffer.size() <= 4096);

    PickCommand(10);
    Click("btnSend");
    QCOMPARE(peer->Received(5), std::string(":VER;"));
  }

  void theAccessCodeOfTheSettingsFileGoesOnTheWire() {
    peer = std::make_unique<test_support::TelnetPeer>();
    // Address 255: the frame's last byte is 0xFF, doubled by telnet framing.
    StartInServiceMode(
        "[COMMUNICATION]\nIP=127.0.0.1\nMACHINEID=255\n[SERVICE]\nACCESSCODE=0102030405060708\n",
        std::string("\x01\x02\x03\x04\x05\x06\x07\x08\xFF\xFF", 10));
  }

  void aTypedParameterGoesOutAsTheCommandText() {
    PickCommand(1);  // "Gépcím beállítás"
    auto* cbParam = Find<QComboBox>(w(), "cbParam");
    cbParam->setFocus();
    QTest::keyClicks(cbParam, QStringLiteral("255"));
    Click("btnSend");
    QCOMPARE(peer->Received(7), std::string(":ADRFF;"));
  }

  void aChoiceGoesOutAsItsIndex() {
    PickCommand(3);  // "RF csatorna"
    auto* cbParam = Find<QComboBox>(w(), "cbParam");
    cbParam->setFocus();
    QTest::keyClick(cbParam, Qt::Key_End);
    QCOMPARE(cbParam->currentText(), QStringLiteral("434,7"));
    Click("btnSend");
    QCOMPARE(peer->Received(6), std::string(":CH16;"));
  }

  void aBadNumberIsRefusedWithAWarning() {
    PickCommand(0);
    auto* cbParam = Find<QComboBox>(w(), "cbParam");
    cbParam->setFocus();
    QTest::keyClicks(cbParam, QStringLiteral("2 "));
    test_support::ModalCloser closer;
    QString text;
    closer.onClose = [&](QDialog* box) {
      text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
      box->accept();
    };
    Click("btnSend");
    QCOMPARE(closer.closed, 1);
    QCOMPARE(closer.title, QStringLiteral("Warning"));
    QCOMPARE(text, QString::fromUtf8(texts::kBadNumber));
    PickCommand(10);
    Click("btnSend");
    QCOMPARE(peer->Received(5), std::string(":VER;"));  // nothing went out before it
  }

  // GDN answered with a line that does not decode and the true answer behind
  // it, in one piece: the first is reported, the second shown at once, and
  // nothing of GDN's is left to pass for the next command's answer.
  void aLineBehindAFailingOneIsShownAtOnceByItsOwnCommand() {
    PickCommand(5);  // "Azonosító lekérdezés"
    Click("btnSend");
    QCOMPARE(peer->Received(5), std::string(":GDN;"));
    test_support::BoxReader boxes;
    peer->Send("ZZ\r\n1F\r\n");
    auto* log = Find<QPlainTextEdit>(w(), "mmRecieve");
    QTRY_COMPARE(log->toPlainText(), QStringLiteral(":GDN;: 31"));
    QTRY_COMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].contains(QStringLiteral("'$ZZ' is not a valid integer value")),
             qPrintable(boxes.texts[0]));

    peer->Clear();
    PickCommand(10);  // VER
    Click("btnSend");
    QCOMPARE(peer->Received(5), std::string(":VER;"));
    peer->Send("V1.23\r\n");
    QTRY_COMPARE(log->toPlainText(), QStringLiteral(":GDN;: 31\n:VER;: 1.23"));
    QCOMPARE(boxes.texts.size(), 1);
  }
};

}  // namespace zmt

QTEST_MAIN(zmt::SendWindowTest)
#include "send_window_test.moc"
