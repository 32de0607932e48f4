#pragma once
// A loopback port whose listener takes connections into its queue and never
// says a word, as a hung server does. Unlike a full queue, the connection
// is made, so a test sees when its peer has come.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zmt::test_support {

class MuteListener {
 public:
  MuteListener() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(socket_, 4);
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~MuteListener() { ::close(socket_); }
  MuteListener(const MuteListener&) = delete;
  MuteListener& operator=(const MuteListener&) = delete;
  int Port() const { return port_; }
  // A connection waits in the queue (within `timeoutMs`).
  bool Knocked(int timeoutMs) const {
    pollfd ready{socket_, POLLIN, 0};
    return ::poll(&ready, 1, timeoutMs) > 0;
  }

 private:
  int socket_ = -1;
  int port_ = 0;
};

}  // namespace zmt::test_support
