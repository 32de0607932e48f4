#pragma once
// A pseudo-terminal pair standing in for a serial device: the console opens
// the slave path, the test talks through the master.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <string>

namespace zmt::test_support {

class PtyPair {
 public:
  PtyPair() {
    char name[128] = {};
    int slave = -1;
    if (::openpty(&master_, &slave, name, nullptr, nullptr) != 0) qFatal("openpty failed");
    // A program the test starts must not hold the master too: closing it
    // here would then pull nothing out.
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    termios raw{};
    ::tcgetattr(master_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(master_, TCSANOW, &raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    ::close(slave);
    path_ = name;
  }
  ~PtyPair() { CloseMaster(); }
  const std::string& SlavePath() const { return path_; }

  void Send(const std::string& bytes) const {
    if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      qFatal("write");
  }
  // Reads until count bytes arrived or five seconds passed, running Qt events.
  std::string Receive(std::size_t count) const {
    std::string got;
    QElapsedTimer clock;
    clock.start();
    while (got.size() < count && clock.elapsed() < 5000) {
      QCoreApplication::processEvents();
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 10) > 0 && (p.revents & POLLIN)) {
        char buffer[4096];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
      }
    }
    return got;
  }
  void CloseMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  std::string path_;
};

}  // namespace zmt::test_support
