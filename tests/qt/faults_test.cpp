// Faults of the device and the link, through the real window and the real
// port component: nothing crashes, nothing stored is lost, memory stays
// flat, and the console answers the operator again afterwards.
#include <poll.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "core/texts.h"
#include "link/receive_queue.h"
#include "support/console_under_test.h"
#include "support/event_loop.h"
#include "support/memory.h"
#include "support/modal_closer.h"
#include "support/telnet_peer.h"

namespace zmt {

using test_support::Find;

namespace {
const std::string kRequest0("\x5A\x13\xB7\x2C\x91\x6E\xD4\x38\x00", 9);

// A device's receive buffer is small; the loopback's default would hide
// part of the stream in the peer's kernel. Much smaller, and the window
// opens again in slow steps once the peer reads.
constexpr int kPeerReceiveBuffer = 16 * 1024;

// ":ADR0;" to ":ADRFF;", as the composer sends them: a run of 1776 bytes
// that no chunk of a write queue divides, so a lost, doubled or swapped
// piece shows in the stream.
const std::vector<std::string>& AddressFrames() {
  static const std::vector<std::string> frames = [] {
    std::vector<std::string> all;
    for (int address = 0; address < 256; ++address) {
      char frame[8];
      std::snprintf(frame, sizeof frame, ":ADR%X;", address);
      all.emplace_back(frame);
    }
    return all;
  }();
  return frames;
}

std::string FirstDifference(const std::string& got, const std::string& sent) {
  const auto at = std::mismatch(got.begin(), got.end(), sent.begin(), sent.end()).first;
  return std::to_string(got.size()) + " of " + std::to_string(sent.size()) +
         " bytes arrived, the first difference at " + std::to_string(at - got.begin());
}
}  // namespace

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

  QTcpSocket* ConsoleSocket() {
    for (auto* socket : app->Port().findChildren<QTcpSocket*>()) {
      if (socket->state() == QAbstractSocket::ConnectedState) return socket;
    }
    qFatal("the console has no connection");
  }
  // The kernel takes nothing more from the console's socket and the port
  // holds the rest in its own queue.
  bool SendingBacksUp() {
    QTcpSocket* socket = ConsoleSocket();
    pollfd ready{static_cast<int>(socket->socketDescriptor()), POLLOUT, 0};
    return ::poll(&ready, 1, 0) == 0 && socket->bytesToWrite() > 0;
  }

  // With the peer not reading: command frames through the port until the
  // kernel's buffers are full, then a megabyte more with the operator's
  // version queries among them; false when the buffers never fill.
  // Everything written is appended to sent.
  bool BackUpSending(std::string& sent) {
    const auto& frames = AddressFrames();
    std::size_t next = 0;
    auto write = [&](std::size_t bytes) {
      for (const std::size_t end = sent.size() + bytes; sent.size() < end;) {
        const std::string& frame = frames[next++ % frames.size()];
        app->Port().Write(frame);
        sent += frame;
      }
    };
    while (!SendingBacksUp()) {
      if (sent.size() > (64u << 20)) return false;
      write(16 * 1024);
      QCoreApplication::processEvents();
    }
    SendVersionQuery();
    sent += ":VER;";
    for (int press = 0; press < 100; ++press) {
      write(10 * 1024);
      Click("btnSend");
      sent += ":VER;";
    }
    return true;
  }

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

  // A device that stops reading: the console goes on queueing the operator's
  // commands, its timers tick, and once the device reads again every byte
  // arrives in order and the console answers as before.
  void aPeerThatStopsReading() {
    test_support::TelnetPeer peer(kPeerReceiveBuffer);
    QVERIFY(ConnectedInServiceMode(peer));
    test_support::ModalCloser closer;
    peer.StopReading();
    peer.Clear();
    std::string sent;
    QVERIFY(BackUpSending(sent));

    Click("chkService");  // leaving and entering again, behind the queue
    Click("chkService");
    sent += ":NORM;" + kRequest0;
    auto* progress = Find<QProgressBar>(w(), "pb1");
    QVERIFY(test_support::RunUntil([&] { return progress->value() >= 3; }, 5000));
    QVERIFY(ConsoleSocket()->bytesToWrite() > 0);  // the ticks came while nothing moved

    peer.ResumeReading();
    test_support::RunUntil([&] { return peer.ReadNow().size() >= sent.size(); }, 20000);
    QVERIFY2(peer.ReadNow() == sent, FirstDifference(peer.ReadNow(), sent).c_str());
    peer.Send("SS\r\n");
    QTRY_VERIFY(InService());
    peer.Clear();
    SendVersionQuery();
    QCOMPARE(peer.Received(5), std::string(":VER;"));
    peer.Send("V9.99 \r\n");
    QTRY_COMPARE(Answer(), QStringLiteral("9.99 "));
    QCOMPARE(closer.closed, 0);
  }

  // Closing with megabytes queued, by the operator and by the program's end:
  // each returns at once, the device sees the connection end after a part
  // of the stream, and the next connection carries nothing of the old queue.
  void closingTheLinkWithMegabytesQueued() {
    test_support::TelnetPeer peer(kPeerReceiveBuffer);
    QVERIFY(ConnectedInServiceMode(peer));
    test_support::ModalCloser closer;
    auto closesCleanly = [&](const std::function<void()>& close) {
      peer.StopReading();
      peer.Clear();
      std::string sent;
      if (!BackUpSending(sent)) return false;
      close();
      peer.ResumeReading();
      if (!test_support::RunUntil([&] { return !peer.Connected(); }, 20000)) return false;
      return sent.starts_with(peer.ReadNow());
    };

    QVERIFY(closesCleanly([&] { Click("chkTcp"); }));
    QVERIFY(!app->Port().Open());
    peer.Clear();
    Click("chkTcp");
    QVERIFY(peer.Accept());
    Click("chkService");
    Click("chkService");
    QCOMPARE(peer.Received(15), ":NORM;" + kRequest0);
    peer.Send("SS\r\n");
    QTRY_VERIFY(InService());
    QCOMPARE(closer.closed, 0);

    QVERIFY(closesCleanly([&] { Stop(); }));
  }

  // A peer that sends answer lines as fast as loopback carries them: the
  // console takes no more than its queue's bound from the socket, so the
  // rest waits in the kernel and TCP holds the peer back; every line still
  // arrives, in order.
  void aPeerFasterThanTheConsoleIsHeldBackNotQueued() {
    test_support::TelnetPeer peer;
    QVERIFY(ConnectedInServiceMode(peer));
    constexpr int kLines = 200'000;
    std::string flood;
    for (int i = 0; i < kLines; ++i) {
      char line[16];
      std::snprintf(line, sizeof line, "V%05d\r\n", i % 100000);
      flood += line;
    }
    std::size_t mostWaiting = 0;
    qint64 mostInSocket = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
      mostWaiting = std::max(mostWaiting, app->Port().Waiting());
      mostInSocket = std::max(mostInSocket, ConsoleSocket()->bytesAvailable());
    });
    sampler.start(1);
    const std::uint64_t readBefore = app->Port().BytesRead();
    peer.Send(flood);
    QVERIFY(test_support::RunUntil(
        [&] { return app->Port().BytesRead() - readBefore >= flood.size(); }, 120000));
    sampler.stop();

    QVERIFY2(mostWaiting <= ReceiveQueue::kMaxWaiting, std::to_string(mostWaiting).c_str());
    QVERIFY2(mostInSocket <= static_cast<qint64>(ReceiveQueue::kMaxWaiting),
             std::to_string(mostInSocket).c_str());
    QVERIFY(mostWaiting > 0);  // the sampler did see the queue at work
    const auto lines = app->Window().Controls().mmRecieve.Lines();
    QCOMPARE(lines.size(), std::size_t{kLines});
    for (int i = 0; i < kLines; ++i) {
      char expected[24];
      std::snprintf(expected, sizeof expected, ":VER;: %05d", i % 100000);
      if (lines[static_cast<std::size_t>(i)] != expected) {
        QFAIL(("line " + std::to_string(i) + " is " + lines[static_cast<std::size_t>(i)]).c_str());
      }
    }
  }
};

}  // namespace zmt

QTEST_MAIN(zmt::FaultsTest)
#include "faults_test.moc"
