// Faults of the device and the link, through the real window and the real
// port component: nothing crashes, nothing stored is lost, memory stays
// flat, and the console answers the operator again afterwards.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "core/texts.h"
#include "support/console_under_test.h"
#include "support/event_loop.h"
#include "support/memory.h"
#include "support/modal_closer.h"
#include "support/pty_pair.h"
#include "support/telnet_peer.h"

namespace zmt {

using test_support::Find;

namespace {
const std::string kRequest0("\x5A\x13\xB7\x2C\x91\x6E\xD4\x38\x00", 9);
}

class FaultsTest : public QObject, test_support::StartedConsole {
  Q_OBJECT

  bool InService() {
    return Find<QPushButton>(w(), "btnSend")->isEnabled() && app->Form1().ServiceActive;
  }
  void SendVersionQuery() {
    auto* cbCmd = Find<QComboBox>(w(), "cbCmd");
    cbCmd->setFocus();
    QTest::keyClick(cbCmd, Qt::Key_End);
    Click("btnSend");
  }
  QString Answer() { return Find<QLineEdit>(w(), "edtRecieve")->text(); }

  // A console in service mode over TCP with the peer, the last command VER.
  bool ConnectedInServiceMode(test_support::TelnetPeer& peer) {
    Start("[COMMUNICATION]\nIP=127.0.0.1\nPORT=" + peer.Port() + "\n");
    Click("chkTcp");
    if (!peer.Accept()) return false;
    Click("chkService");
    if (peer.Received(9) != kRequest0) return false;
    peer.Send("SS\r\n");
    if (!QTest::qWaitFor([&] { return InService(); }, 5000)) return false;
    peer.Clear();
    SendVersionQuery();
    return peer.Received(5) == ":VER;";
  }

 private slots:
  void cleanup() { Stop(); }

  // The half line stays in the reader's buffer (closing a link does not
  // touch it) and ends with the next line end; the next click pass connects
  // again, and a full exchange follows.
  void aPeerResettingInTheMiddleOfAnAnswerLine() {
    test_support::TelnetPeer peer;
    QVERIFY(ConnectedInServiceMode(peer));
    peer.Send("V1.");
    QTRY_COMPARE(app->Form1().RxBuffer, std::string("V1."));
    peer.Reset();
    QTRY_VERIFY(!app->Port().Open());

    peer.Clear();
    Click("chkService");  // leave: connects again first, then ":NORM;"
    QVERIFY(peer.Accept());
    QCOMPARE(peer.Received(6), std::string(":NORM;"));
    peer.Send("23\r\nN\r\n");
    QTRY_VERIFY(app->Form1().RxBuffer.empty());

    peer.Clear();
    Click("chkService");
    QCOMPARE(peer.Received(9), kRequest0);
    peer.Send("SS\r\n");
    QTRY_VERIFY(InService());
    SendVersionQuery();
    peer.Send("V9.99 \r\n");
    QTRY_COMPARE(Answer(), QStringLiteral("9.99 "));
  }

  // A peer that never ends a line: the reader drops each run past 4096
  // characters, so 100 MB cost no memory, and a line after them is read.
  void aHundredMegabytesWithoutALineEnd() {
    test_support::TelnetPeer peer;
    QVERIFY(ConnectedInServiceMode(peer));
    test_support::ResetPeakMemory();
    const long before = test_support::ResidentKilobytes();
    const std::string block(1 << 20, 'x');
    const std::uint64_t readBefore = app->Port().BytesRead();
    for (int i = 0; i < 100; ++i) {
      peer.Send(block);
      // Keep at most a few MB in flight, as a real link would.
      QVERIFY(test_support::RunUntil(
          [&] { return app->Port().BytesRead() - readBefore >= std::uint64_t(i) * block.size(); },
          10000));
    }
    peer.Send("\r\nV2.00 \r\n");
    QVERIFY(test_support::RunUntil([&] { return Answer() == QStringLiteral("2.00 "); }, 20000));
    const long growth = test_support::PeakResidentKilobytes() - before;
    if (test_support::kResidentMemoryIsMeaningful) {
      QVERIFY2(growth < 32 * 1024, (std::to_string(growth) + " kB more at the peak").c_str());
    }
    QVERIFY(app->Form1().RxBuffer.size() <= 4096);
  }

  // The device disappears while the service request waits: the port closes,
  // the request times out with its warning, and the operator can open a
  // link again.
  void theSerialDeviceVanishingWhileARequestWaits() {
    auto device = std::make_unique<test_support::PtyPair>();
    Start("[PORTS]\nCOM1=" + device->SlavePath() + "\n[COMMUNICATION]\nCOMNUM=0\n");
    Click("chkCom");
    QVERIFY(app->Port().Open());
    Click("chkService");
    QCOMPARE(device->Receive(9), kRequest0);
    device.reset();  // the adapter is pulled out
    QTRY_VERIFY(!app->Port().Open());

    test_support::ModalCloser closer;
    QString text;
    closer.onClose = [&](QDialog* box) {
      text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
      box->accept();
    };
    QTRY_COMPARE_WITH_TIMEOUT(closer.closed, 1, 10000);
    QCOMPARE(text, QString::fromUtf8(texts::kDeviceNotFound));
    QVERIFY(!Find<QCheckBox>(w(), "chkService")->isChecked());
    QVERIFY(!app->Form1().WaitingForService);

    // The operator unticks the dead link and the console goes on.
    Click("chkCom");
    QVERIFY(!Find<QCheckBox>(w(), "chkCom")->isChecked());
    QVERIFY(Find<QComboBox>(w(), "cbCom")->isEnabled());
  }
};

}  // namespace zmt

QTEST_MAIN(zmt::FaultsTest)
#include "faults_test.moc"
