// Prints what a peer that sends answer lines as fast as loopback carries
// them does to the real console (offscreen) for a minute: resident memory
// against the console's bound, the delay from an operator's key press to its
// effect throughout, and, once the peer stops, whether every line reached
// the log in order. The peer is a thread of this program with a plain
// blocking socket, so it sends whenever the console's TCP window is open.
// Beside the console, the same peer against a plain reader that only
// counts bytes (a QTcpSocket that reads all it is offered): the reference
// for what loopback carries. A measurement, not a test.
//
// Usage: peer_flood [seconds]
//        peer_flood --check   (a second, 32768 lines: asserts every byte
//                              read, every line in the log in order, and the
//                              operator's key presses taking effect)
#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench_check.h"
#include "console/log_limit.h"
#include "link/receive_queue.h"
#include "support/console_under_test.h"
#include "support/memory.h"

namespace {

using zmt::test_support::Find;
using zmt::test_support::ResidentKilobytes;

constexpr int kVddRow = 9;  // answers HEX, and the answer is logged
constexpr int kLinesPerSend = 16384;
constexpr std::uint32_t kWrap = 0x1000000;  // six hexadecimal digits

// The peer: accepts one connection, confirms the service request, waits for
// the command, then sends numbered answer lines until told to stop.
class Peer {
 public:
  Peer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      std::perror("peer");
      std::exit(1);
    }
    port_ = ntohs(address.sin_port);
  }
  ~Peer() {
    if (thread_.joinable()) Stop();
    if (connection_ >= 0) ::close(connection_);
    ::close(listener_);
  }
  int Port() const { return port_; }
  std::uint64_t Sent() const { return sent_; }
  std::uint32_t Lines() const { return lines_; }
  // The console must go on reading meanwhile, or the peer's last send
  // would never return.
  void Stop() {
    stop_ = true;
    while (!done_) QCoreApplication::processEvents();
    thread_.join();
  }
  // handshake: read the 9-byte request and answer SS, then wait for 5 bytes.
  // sends: how many sends of kLinesPerSend lines at most (0: no end).
  void Start(bool handshake, int sends = 0) {
    thread_ = std::thread([this, handshake, sends] {
      const int connection = ::accept(listener_, nullptr, nullptr);
      if (handshake) {
        Read(connection, 9);
        SendAll(connection, "SS\r\n");
        Read(connection, 5);  // ":VDD;"
      }
      std::string chunk;
      for (int sent = 0; !stop_ && (sends == 0 || sent < sends); ++sent) {
        chunk.clear();
        for (int i = 0; i < kLinesPerSend; ++i) {
          char line[16];
          std::snprintf(line, sizeof line, "%06X\r\n", lines_++ % kWrap);
          chunk += line;
        }
        if (!SendAll(connection, chunk)) break;
        sent_ += chunk.size();
      }
      connection_ = connection;  // left open: the peer stops, it does not close
      done_ = true;
    });
  }

 private:
  static void Read(int fd, std::size_t count) {
    std::string got;
    char buffer[64];
    while (got.size() < count) {
      const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, count - got.size()));
      if (n <= 0) return;
      got.append(buffer, static_cast<std::size_t>(n));
    }
  }
  static bool SendAll(int fd, const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return false;
      at += static_cast<std::size_t>(n);
    }
    return true;
  }

  int listener_ = -1;
  int port_ = 0;
  int connection_ = -1;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  std::atomic<std::uint64_t> sent_{0};
  std::atomic<std::uint32_t> lines_{0};
};

// The plain reader: what loopback carries from the same peer.
double ReferenceMegabytesPerSecond(int seconds) {
  Peer peer;
  QTcpSocket socket;
  std::uint64_t read = 0;
  QObject::connect(&socket, &QTcpSocket::readyRead,
                   [&] { read += static_cast<std::uint64_t>(socket.readAll().size()); });
  peer.Start(false);
  socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(peer.Port()));
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < seconds * 1000) QCoreApplication::processEvents();
  return static_cast<double>(read) / 1e6 / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const bool check = bench::CheckMode(argc, argv);
  QApplication application(argc, argv);
  const int seconds = check ? 1 : argc >= 2 ? std::atoi(argv[1]) : 60;

  Peer peer;
  zmt::test_support::TempDir dir;
  dir.Write("zmtteszt.ini", "[COMMUNICATION]\nIP=127.0.0.1\nPORT=" + std::to_string(peer.Port()) +
                                "\nMACHINEID=0\n");
  auto app = zmt::test_support::StartConsole(dir);
  QWidget& w = app->Window();
  auto click = [&](const char* name) {
    QTest::mouseClick(Find<QWidget>(w, name), Qt::LeftButton, {}, QPoint(6, 8));
  };
  // The check's peer ends by itself, its lines within the log's limit: the
  // log must then show every one of them.
  peer.Start(true, check ? 2 : 0);
  click("chkTcp");
  click("chkService");
  if (!QTest::qWaitFor([&] { return app->Form1().ServiceActive; }, 5000)) {
    std::fprintf(stderr, "no service mode\n");
    return 1;
  }
  auto* cbCmd = Find<QComboBox>(w, "cbCmd");
  cbCmd->setFocus();
  QTest::keyClick(cbCmd, Qt::Key_Home);
  for (int i = 0; i < kVddRow; ++i) QTest::keyClick(cbCmd, Qt::Key_Down);
  malloc_trim(0);
  const long before = ResidentKilobytes();

  // The operator: a key press every 100 ms into the machine address field,
  // posted as the window system's events are, timed to its effect.
  auto* field = Find<QLineEdit>(w, "edtMachineID");
  field->setText(QStringLiteral("0"));
  QElapsedTimer clock;
  qint64 pressedNs = -1;
  qint64 longestNs = 0;
  int presses = 0;
  int effects = 0;
  QObject::connect(field, &QLineEdit::textChanged, [&] {
    if (pressedNs < 0) return;
    ++effects;
    longestNs = std::max(longestNs, clock.nsecsElapsed() - pressedNs);
    pressedNs = -1;
  });
  QTimer operatorKeys;
  operatorKeys.setInterval(100);
  QObject::connect(&operatorKeys, &QTimer::timeout, [&] {
    if (pressedNs >= 0) return;  // the last one has not shown yet
    const bool add = field->text().size() < 2;
    const int key = add ? Qt::Key_1 : Qt::Key_Backspace;
    const QString text = add ? QStringLiteral("1") : QString();
    pressedNs = clock.nsecsElapsed();
    ++presses;
    QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(field,
                                new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
  });
  long peakKb = 0;
  QTimer memory;
  memory.setInterval(100);
  QObject::connect(&memory, &QTimer::timeout,
                   [&] { peakKb = std::max(peakKb, ResidentKilobytes() - before); });

  clock.start();
  click("btnSend");
  operatorKeys.start();
  memory.start();
  while (clock.elapsed() < seconds * 1000) QCoreApplication::processEvents();
  peer.Stop();
  const double floodSeconds = static_cast<double>(clock.elapsed()) / 1000.0;
  const std::uint64_t sent = peer.Sent();
  const std::uint32_t lines = peer.Lines();
  // What was in flight when the peer stopped reaches the console too.
  zmt::QtPort& port = app->Port();
  QElapsedTimer drain;
  drain.start();
  while (port.BytesRead() < sent && drain.elapsed() < 60000) QCoreApplication::processEvents();
  QTest::qWait(200);
  operatorKeys.stop();
  memory.stop();

  // The log keeps the newest lines; they must be the last ones sent, in order.
  const auto kept = app->Window().Controls().mmRecieve.Lines();
  std::size_t inOrder = 0;
  for (std::size_t k = 0; k < kept.size(); ++k) {
    char expected[32];
    std::snprintf(expected, sizeof expected, ":VDD;: %u",
                  static_cast<unsigned>((lines - 1 - k) % kWrap));
    if (kept[kept.size() - 1 - k] != expected) break;
    ++inOrder;
  }
  const zmt::LogLimit limit;
  const bool allRead = port.BytesRead() >= sent;
  const double reference = ReferenceMegabytesPerSecond(std::min(seconds, 10));

  std::printf("peer flood: %.0f s at full loopback speed, %u lines (%.1f MB) sent\n", floodSeconds,
              lines, static_cast<double>(sent) / 1e6);
  std::printf("  console took         : %.2f MB/s, %.0f lines/s\n",
              static_cast<double>(sent) / 1e6 / floodSeconds, lines / floodSeconds);
  std::printf("  plain reader         : %.2f MB/s (reference, %d s)   ratio %.4f\n", reference,
              std::min(seconds, 10), static_cast<double>(sent) / 1e6 / floodSeconds / reference);
  std::printf(
      "  resident growth, peak: %.1f MB; bound %.1f MB (the log's 100 MB + %zu KiB queue "
      "+ %zu KiB socket)  %s\n",
      peakKb / 1024.0, 100.0 + 2 * zmt::ReceiveQueue::kMaxWaiting / 1048576.0,
      zmt::ReceiveQueue::kMaxWaiting / 1024, zmt::ReceiveQueue::kMaxWaiting / 1024,
      peakKb / 1024.0 <= 100.0 + 0.125 ? "within" : "OVER");
  std::printf("  key press to effect  : longest %.1f ms over %d presses (target 100 ms)  %s\n",
              static_cast<double>(longestNs) / 1e6, presses,
              longestNs <= 100'000'000 ? "met" : "NOT MET");
  std::printf(
      "  after the peer stopped: every byte read %s; the log's %zu lines (limit %zu) "
      "are the last %zu sent, in order %s\n",
      allRead ? "yes" : "NO", kept.size(), limit.lines, inOrder,
      inOrder + 1 >= kept.size() && allRead ? "yes" : "NO");
  if (check) {
    bench::Check(lines == 2 * kLinesPerSend, "the peer sent its lines");
    bench::Check(allRead, "every byte sent was read");
    bench::Check(kept.size() == lines && inOrder == lines, "the log shows every line, in order");
    bench::Check(presses > 0 && effects >= presses - 1, "each key press took effect");
  }
  return allRead && inOrder + 1 >= kept.size() ? 0 : 1;
}
