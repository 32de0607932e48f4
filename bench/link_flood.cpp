// Prints how fast a flood from the device gets through the TCP link: 10 MB
// through the port component with telnet framing (0xFF doubled and CR padded on
// the wire), checked complete and in order, next to a plain QTcpSocket reading
// the same bytes. A measurement, not a test; `link_flood --check` runs it on
// 256 KiB and asserts that the framing was exercised and every byte came.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <cstdio>
#include <random>
#include <thread>

#include "bench_check.h"
#include "event/error_reporter.h"
#include "event/handler_guard.h"
#include "event/headless/headless_loop.h"
#include "link/qt/qt_port.h"

namespace {

class NullPresenter : public zmt::ErrorPresenter {
 public:
  Choice Present(const std::string& text) override {
    std::fprintf(stderr, "error: %s\n", text.c_str());
    return Choice::Continue;
  }
  void Quit() override {}
};

// A one-connection peer on 127.0.0.1 that writes `wire` once a client connects.
class Sender {
 public:
  explicit Sender(std::string wire) : wire_(std::move(wire)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 1);
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] {
      const int peer = ::accept(listener_, nullptr, nullptr);
      std::size_t sent = 0;
      while (sent < wire_.size()) {
        const ssize_t n = ::send(peer, wire_.data() + sent, wire_.size() - sent, 0);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      ::shutdown(peer, SHUT_WR);
      char drain[256];
      while (::recv(peer, drain, sizeof drain, 0) > 0) {
      }
      ::close(peer);
    });
  }
  ~Sender() {
    thread_.join();
    ::close(listener_);
  }
  int Port() const { return port_; }

 private:
  std::string wire_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

double MegabytesPerSecond(std::size_t bytes, qint64 ns) {
  return (static_cast<double>(bytes) / (1024.0 * 1024.0)) / (static_cast<double>(ns) / 1e9);
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = bench::CheckMode(argc, argv);
  const std::size_t size = check ? 256 * 1024 : 10 * 1024 * 1024;
  QCoreApplication app(argc, argv);
  std::mt19937 random(42);
  std::string data(size, '\0');
  for (char& c : data) c = static_cast<char>(random() & 0xFF);
  std::string framed;
  framed.reserve(size + size / 128);
  // Framed as a telnet device sends it: 0xFF doubled, a CR not followed by
  // LF followed by NUL.
  for (std::size_t i = 0; i < data.size(); ++i) {
    framed += data[i];
    if (data[i] == '\xFF') framed += data[i];
    if (data[i] == '\r' && (i + 1 == data.size() || data[i + 1] != '\n')) framed += '\0';
  }

  // Plain socket: the same wire bytes, read as they come.
  qint64 plainNs = 0;
  std::size_t plainGot = 0;
  {
    Sender sender(framed);
    QTcpSocket socket;
    std::size_t got = 0;
    QElapsedTimer clock;
    clock.start();
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(sender.Port()));
    QObject::connect(&socket, &QTcpSocket::readyRead,
                     [&] { got += static_cast<std::size_t>(socket.readAll().size()); });
    while (got < framed.size()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    plainNs = clock.nsecsElapsed();
    plainGot = got;
    socket.disconnectFromHost();
  }

  // The port component: telnet decoding and OnTriggerAvail, one byte per read.
  qint64 portNs = 0;
  std::string received;
  {
    zmt::headless::HeadlessLoop unused;
    NullPresenter presenter;
    zmt::ErrorReporter reporter(unused, presenter);
    zmt::HandlerGuard guard(reporter);
    Sender sender(framed);
    zmt::QtPort port(guard, zmt::SerialDevices{});
    received.reserve(size);
    port.SetOnTriggerAvail([&](zmt::Port& cp, std::uint16_t count) {
      for (int i = 0; i < count; ++i) received += cp.ReadChar();
    });
    port.SetDeviceLayer(zmt::DeviceLayer::dlWinsock);
    port.SetWsAddress("127.0.0.1");
    port.SetWsPort(std::to_string(sender.Port()));
    QElapsedTimer clock;
    clock.start();
    port.SetOpen(true);
    while (received.size() < size && clock.elapsed() < 60000) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    portNs = clock.nsecsElapsed();
    port.SetOpen(false);
  }

  const bool complete = received == data;
  if (check) {
    // Random bytes hold both escapes often; without them the port's
    // telnet decoding would not be what is timed.
    bench::Check(framed.size() > data.size() + size / 256, "0xFF and a lone CR on the wire");
    bench::Check(plainGot == framed.size(), "the plain socket read every wire byte");
    bench::Check(received.size() == size, "the port delivered every data byte");
    bench::Check(complete, "the port's bytes are the data, in order");
  }
  std::printf("link flood, %zu data bytes (%zu on the wire)\n", size, framed.size());
  std::printf("  plain QTcpSocket read         : %8.1f MB/s\n",
              MegabytesPerSecond(framed.size(), plainNs));
  std::printf("  port component, telnet framing: %8.1f MB/s  (%s)\n",
              MegabytesPerSecond(size, portNs),
              complete ? "complete and in order" : "INCOMPLETE OR OUT OF ORDER");
  return complete ? 0 : 1;
}
