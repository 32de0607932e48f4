#pragma once
// The name server support/with_silent_name_server.sh names in its
// /etc/resolv.conf: the test program itself listens on 127.0.0.53:53 and
// never answers, so every lookup that reaches it waits out the resolver.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zmt::test_support {

class SilentNameServer {
 public:
  SilentNameServer() {
    socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    ::inet_pton(AF_INET, "127.0.0.53", &address.sin_addr);
    bound_ = ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~SilentNameServer() { ::close(socket_); }
  SilentNameServer(const SilentNameServer&) = delete;
  SilentNameServer& operator=(const SilentNameServer&) = delete;
  // False where the port is taken or not ours to take.
  bool Bound() const { return bound_; }

 private:
  int socket_ = -1;
  bool bound_ = false;
};

}  // namespace zmt::test_support
