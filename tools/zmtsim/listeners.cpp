/*
 * Opens a run of listening TCP sockets on consecutive ports, either wholly or not at all. The bind
 * text is resolved to candidate addresses once; each attempt then opens its first port on
 * whichever candidate takes it and the following ports on that same address. A failed attempt
 * closes what it had opened before it reports or tries again. Errors travel through errno, so it
 * is read before any later call can change it.
 */
#include "listeners.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace zmtsim {
namespace {

// Runs of ports tried when the system picks the first: in the range it
// hands out, a run of even a few hundred is almost always free at once.
constexpr int kRunsTried = 100;

void SetPort(sockaddr_storage& address, int port) {
  const auto wire = htons(static_cast<std::uint16_t>(port));
  if (address.ss_family == AF_INET6) {
    reinterpret_cast<sockaddr_in6&>(address).sin6_port = wire;
  } else {
    reinterpret_cast<sockaddr_in&>(address).sin_port = wire;
  }
}

int PortOf(const sockaddr_storage& address) {
  return ntohs(address.ss_family == AF_INET6
                   ? reinterpret_cast<const sockaddr_in6&>(address).sin6_port
                   : reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

// A copy of one getaddrinfo result, so it outlives freeaddrinfo. Open takes it by value and writes
// the port into its own copy, which leaves the candidates reusable for the next port.
struct Address {
  sockaddr_storage storage{};
  socklen_t length = 0;
  int family = 0;
};

// A listening socket on `address` with `port`, or -1 with errno set.
int Open(Address address, int port) {
  const int fd = ::socket(address.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // Lets a restarted simulator bind a port whose old connections are still in TIME_WAIT.
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  SetPort(address.storage, port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address.storage), address.length) == 0 &&
      ::listen(fd, 4) == 0) {
    return fd;
  }
  // close may overwrite errno, and callers tell EADDRINUSE from other failures by it.
  const int error = errno;
  ::close(fd);
  errno = error;
  return -1;
}

void CloseAll(std::vector<Listener>& listeners) {
  for (const Listener& listener : listeners) ::close(listener.fd);
  listeners.clear();
}

}  // namespace

std::variant<std::vector<Listener>, std::string> ListenOnPorts(const std::string& bind, int first,
                                                               int count) {
  auto cannot = [&bind](int port, const char* why) {
    return "cannot listen on " + bind + " port " + std::to_string(port) + ": " + why;
  };
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (const int rc = ::getaddrinfo(bind.c_str(), "0", &hints, &found); rc != 0) {
    return cannot(first, ::gai_strerror(rc));
  }
  std::vector<Address> candidates;
  for (const addrinfo* a = found; a; a = a->ai_next) {
    Address address;
    std::memcpy(&address.storage, a->ai_addr, a->ai_addrlen);
    address.length = a->ai_addrlen;
    address.family = a->ai_family;
    candidates.push_back(address);
  }
  ::freeaddrinfo(found);

  std::vector<Listener> listeners;
  for (int run = 0; run < kRunsTried; ++run) {
    // The first port on the first address that takes it; the rest of the
    // run on that same address, so a bench is all on one family.
    Address chosen;
    int fd = -1, error = 0;
    for (const Address& address : candidates) {
      fd = Open(address, first);
      if (fd >= 0) {
        chosen = address;
        break;
      }
      error = errno;
    }
    if (fd < 0) return cannot(first, std::strerror(error));
    // With first 0 only the kernel knows the port it picked, so the real one is read back from the
    // socket.
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    char host[NI_MAXHOST] = {};
    ::getnameinfo(reinterpret_cast<sockaddr*>(&bound), length, host, sizeof host, nullptr, 0,
                  NI_NUMERICHOST);
    const int start = PortOf(bound);
    listeners.push_back({fd, host, start});
    // A run that would pass the last port cannot fit: start 65500 with count 100 would end at
    // 65599. It costs one try and the system picks again.
    if (first == 0 && start + count - 1 > 65535) {
      CloseAll(listeners);
      continue;
    }
    for (int port = start + 1; port < start + count; ++port) {
      fd = Open(chosen, port);
      if (fd < 0) break;
      listeners.push_back({fd, host, port});
    }
    if (static_cast<int>(listeners.size()) == count) return listeners;
    error = errno;
    // The port that failed, taken before the list is emptied: start 5000 with three sockets open
    // means 5003.
    const int taken = start + static_cast<int>(listeners.size());
    CloseAll(listeners);
    // Only a run the system placed may move elsewhere, and only because a port was in use; another
    // error would most likely repeat.
    if (first != 0 || error != EADDRINUSE) return cannot(taken, std::strerror(error));
  }
  return "cannot find " + std::to_string(count) + " consecutive free ports on " + bind;
}

}  // namespace zmtsim
