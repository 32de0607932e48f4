// A link that ends by itself, through the real window and the real port: a
// serial device whose other end closes (a pulled USB adapter), a TCP peer
// that refuses or drops the connection. The window shows the link as it is,
// says so where the operator's action failed, and never ends in a state
// that only a restart leaves. Answers with a lone CR or LF stay one log
// entry, drawn and read aloud alike.
#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <functional>

#include "core/texts.h"
#include "support/box_reader.h"
#include "support/console_under_test.h"
#include "support/event_loop.h"
#include "support/pty_pair.h"
#include "support/telnet_peer.h"

namespace zmt {

using test_support::BoxReader;
using test_support::Find;

namespace {
const std::string kRequest0("\x5A\x13\xB7\x2C\x91\x6E\xD4\x38\x00", 9);
const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);

QString Utf8(const char* text) { return QString::fromUtf8(text); }

}  // namespace

class LinkLossWindowTest : public QObject, test_support::StartedConsole {
  Q_OBJECT

  QColor Fill(const char* indicator) {
    return Find<QWidget>(w(), indicator)->grab().toImage().pixelColor(8, 8);
  }
  QString Spoken(const char* indicator) {
    return QAccessible::queryAccessibleInterface(Find<QWidget>(w(), indicator))
        ->text(QAccessible::Name);
  }
  bool Ticked(const char* box) { return Find<QCheckBox>(w(), box)->isChecked(); }
  bool Enabled(const char* control) { return Find<QWidget>(w(), control)->isEnabled(); }
  void StartTcp(const std::string& port) {
    Start("[COMMUNICATION]\nIP=127.0.0.1\nPORT=" + port + "\n");
  }
  // A console on the peer with the service request sent; false when it
  // does not arrive.
  bool Requested(test_support::TelnetPeer& peer) {
    StartTcp(peer.Port());
    Click("chkTcp");
    if (!peer.Accept()) return false;
    Click("chkService");
    return peer.Received(9) == kRequest0;
  }

 private slots:
  void cleanup() { Stop(); }

  // The adapter is pulled out while the service request waits: one warning
  // that names the device, the link as the operator's untick leaves it, the
  // request's own timeout, and a link change that is not refused.
  void aVanishedSerialDeviceIsReportedOnceAndLocksNothing() {
    auto device = std::make_unique<test_support::PtyPair>();
    const std::string path = device->SlavePath();
    test_support::TelnetPeer peer;
    Start("[PORTS]\nCOM1=" + path +
          "\n[COMMUNICATION]\nCOMNUM=0\nIP=127.0.0.1\nPORT=" + peer.Port() + "\n");
    Click("chkCom");
    Click("chkService");
    QCOMPARE(device->Receive(9), kRequest0);

    BoxReader boxes;
    QString spokenBehindTheBox;
    boxes.whileOpen = [&] {
      if (spokenBehindTheBox.isEmpty()) spokenBehindTheBox = Spoken("shpCom");
    };
    device.reset();
    QTRY_COMPARE(boxes.texts.size(), 1);
    // The window is true while the warning is read.
    QCOMPARE(spokenBehindTheBox, Utf8(texts::kSerialIndicator) + ": " + Utf8(texts::kLinkOff));
    const QString warning = boxes.texts[0];
    QVERIFY2(warning.startsWith(Utf8(texts::kSerialLinkLost) + "\n"), qPrintable(warning));
    QVERIFY(warning.contains(QString::fromStdString(path)));
    QVERIFY(warning.contains(Utf8(texts::kSerialGone)));
    QVERIFY(warning.contains(Utf8(texts::kSerialGoneFix)));
    QTRY_VERIFY(!Ticked("chkCom"));
    QCOMPARE(Fill("shpCom"), kRed);
    QCOMPARE(Spoken("shpCom"), Utf8(texts::kSerialIndicator) + ": " + Utf8(texts::kLinkOff));
    QVERIFY(Enabled("cbCom") && Enabled("cbBaud"));
    QVERIFY(!Enabled("chkService"));
    QVERIFY(Ticked("chkService"));

    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 2, 10000);
    QCOMPARE(boxes.texts[1], Utf8(texts::kDeviceNotFound));
    QTest::qWait(300);
    QCOMPARE(boxes.texts.size(), 2);  // no second warning for the same loss

    Click("chkTcp");
    QVERIFY(peer.Accept());
    QVERIFY(Ticked("chkTcp"));
    QCOMPARE(Fill("shpTCP"), kGreen);
  }

  // "TCP/IP" unticked during the request (refused: the link stays), the
  // peer drops the connection, the request times out; the next service
  // request cannot be written. It is reported, and awaits nothing, so the
  // link box opens the link again.
  void aRequestThatCouldNotBeWrittenLeavesTheLinkFreeToReopen() {
    test_support::TelnetPeer peer;
    QVERIFY(Requested(peer));
    Click("chkTcp");
    QVERIFY(!Ticked("chkTcp"));
    QCOMPARE(Fill("shpTCP"), kGreen);  // refused: the link stays open

    BoxReader boxes;
    peer.Disconnect();
    QTRY_COMPARE(Fill("shpTCP"), kRed);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 10000);
    QCOMPARE(boxes.texts[0], Utf8(texts::kDeviceNotFound));

    Click("chkService");
    QTRY_COMPARE(boxes.texts.size(), 2);
    QVERIFY(boxes.texts[1].contains(QStringLiteral("ie_NOpen - device not open")));
    QVERIFY(boxes.texts[1].contains(Utf8(texts::kPortNotOpen)));
    QVERIFY(Ticked("chkService"));
    QVERIFY(!app->Form1().WaitingForService);

    Click("chkTcp");
    QVERIFY(peer.Accept());
    QVERIFY(Ticked("chkTcp"));
    QCOMPARE(Fill("shpTCP"), kGreen);
    Click("chkService");  // unticked: nothing was active, nothing goes out
    Click("chkService");
    QCOMPARE(peer.Received(9), kRequest0);
  }

  // A silent device: the operator leaves the service request while it
  // waits. It ends at its deadline without a box, and then the link closes
  // and its address can be edited.
  void anAbandonedRequestEndsAtItsDeadlineAndFreesTheLink() {
    test_support::TelnetPeer peer;
    QVERIFY(Requested(peer));
    BoxReader boxes;
    Click("chkService");
    QVERIFY(!Ticked("chkService"));
    QVERIFY(!Enabled("btnSend"));

    QTRY_VERIFY_WITH_TIMEOUT(Enabled("btnSend"), 10000);
    QVERIFY(boxes.texts.isEmpty());
    Click("chkTcp");
    QVERIFY(!Ticked("chkTcp"));
    QTRY_VERIFY(!peer.Connected());
    QCOMPARE(Fill("shpTCP"), kRed);
    auto* address = Find<QLineEdit>(w(), "edtTCP");
    QVERIFY(address->isEnabled());
    address->setFocus();
    address->selectAll();
    QTest::keyClicks(address, QStringLiteral("127.0.0.2"));
    QCOMPARE(address->text(), QStringLiteral("127.0.0.2"));
    QVERIFY(boxes.texts.isEmpty());
  }

  // Nothing listens on the port typed: the tick says so, the box stays
  // ticked and the indicator red; the next service request connects again.
  void aRefusedConnectionIsReportedAndShownDown() {
    quint16 freePort = 0;
    {
      QTcpServer probe;
      QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
      freePort = probe.serverPort();
    }
    StartTcp(std::to_string(freePort));
    BoxReader boxes;
    Click("chkTcp");
    QTRY_COMPARE(boxes.texts.size(), 1);
    const QString warning = boxes.texts[0];
    QVERIFY2(warning.startsWith(Utf8(texts::kTcpConnectFailed) + "\n"), qPrintable(warning));
    QVERIFY(warning.contains(QStringLiteral("127.0.0.1")));
    QVERIFY(warning.contains(QString::number(freePort)));
    QVERIFY(warning.contains(Utf8(texts::kTcpRefused)));
    QVERIFY(Ticked("chkTcp"));
    QCOMPARE(Fill("shpTCP"), kRed);
    QCOMPARE(Spoken("shpTCP"), Utf8(texts::kTcpIndicator) + ": " + Utf8(texts::kLinkOff));
    QVERIFY(Enabled("chkService"));

    QTcpServer device;
    QVERIFY(device.listen(QHostAddress::LocalHost, freePort));
    Click("chkService");
    QVERIFY(device.waitForNewConnection(5000));
    QCOMPARE(Fill("shpTCP"), kGreen);
    QCOMPARE(boxes.texts.size(), 1);
  }

  // A device server that closes the connection: red without a box while it
  // is down, green again once the next service request has reconnected.
  void aDroppedConnectionIsShownDownWithoutABox() {
    test_support::TelnetPeer peer;
    StartTcp(peer.Port());
    Click("chkTcp");
    QVERIFY(peer.Accept());
    QCOMPARE(Fill("shpTCP"), kGreen);

    BoxReader boxes;
    peer.Disconnect();
    QTRY_COMPARE(Fill("shpTCP"), kRed);
    QCOMPARE(Spoken("shpTCP"), Utf8(texts::kTcpIndicator) + ": " + Utf8(texts::kLinkOff));
    QVERIFY(Ticked("chkTcp"));
    QVERIFY(!test_support::ModalOpenAfterQueued());
    QVERIFY(boxes.texts.isEmpty());

    Click("chkService");
    QVERIFY(peer.Accept());
    QCOMPARE(peer.Received(9), kRequest0);
    QCOMPARE(Fill("shpTCP"), kGreen);
  }

  // One answer, one entry: what the widget draws on one line is what a
  // screen reader reads.
  void anAnswerWithALoneCrOrLfIsOneLogEntry() {
    test_support::TelnetPeer peer;
    QVERIFY(Requested(peer));
    peer.Send("SS\r\n");
    QTRY_VERIFY(Enabled("btnSend"));
    auto* cbCmd = Find<QComboBox>(w(), "cbCmd");
    cbCmd->setFocus();
    QTest::keyClick(cbCmd, Qt::Key_End);  // VER
    Click("btnSend");
    peer.Send("V1\n2.3\r\n");
    Click("btnSend");
    peer.Send("V4\r5.6\r\n");

    auto* log = Find<QPlainTextEdit>(w(), "mmRecieve");
    const QString entries = QStringLiteral(":VER;: 1<LF>2.3\n:VER;: 4<CR>5.6");
    QTRY_COMPARE(log->toPlainText(), entries);
    int drawnLines = 0;
    for (QTextBlock block = log->document()->begin(); block.isValid(); block = block.next()) {
      drawnLines += block.layout()->lineCount();
    }
    QCOMPARE(drawnLines, 2);
    QAccessibleTextInterface* spoken = QAccessible::queryAccessibleInterface(log)->textInterface();
    int start = 0;
    int end = 0;
    QCOMPARE(spoken->textAtOffset(2, QAccessible::LineBoundary, &start, &end).trimmed(),
             QStringLiteral(":VER;: 1<LF>2.3"));
    QCOMPARE(spoken
                 ->textAtOffset(entries.indexOf(QStringLiteral("4<CR>")), QAccessible::LineBoundary,
                                &start, &end)
                 .trimmed(),
             QStringLiteral(":VER;: 4<CR>5.6"));
    // The answer field keeps the device's character; it draws it as a blank.
    QCOMPARE(Find<QLineEdit>(w(), "edtRecieve")->text(), QStringLiteral("4\r5.6"));
  }
};

}  // namespace zmt

QTEST_MAIN(zmt::LinkLossWindowTest)
#include "link_loss_window_test.moc"
