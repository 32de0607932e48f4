// The least a program can do to talk to a device over TCP: the reference
// beside zmtctl in bench/zmtctl_bench. It writes the bytes zmtctl writes (the
// service request frame in one write, then each command, then the leave
// command) and waits for each answer line, with blocking POSIX sockets and
// nothing else: no event loop, no decoding, no records.
//
// Usage: plain_client HOST:PORT ADDRESS REPEAT COMMAND...
//        plain_client --devices FILE REPEAT COMMAND...
//   COMMAND as it goes on the wire, e.g. :GP; (REPEAT passes over them).
//   FILE as zmtctl's --devices reads it (link,address,label; links
//   tcp:IPv4:PORT): every device at once, one poll() loop, as zmtctl -j N.
// Exit 0 when every answer came, 1 on a refusal or an unexpected line, 2 when
// the link failed, 64 on a bad command line.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/service_frame.h"

namespace {

int fd = -1;
std::string pending;  // received bytes not yet cut into lines

// Framed as zmtctl's telnet layer frames what it sends before any
// negotiation: 0xFF doubled, a lone CR followed by NUL.
std::string Framed(std::string_view bytes) {
  std::string wire;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    wire += bytes[i];
    if (bytes[i] == '\xFF') wire += '\xFF';
    if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) wire += '\0';
  }
  return wire;
}

bool SendAll(const std::string& wire) {
  std::size_t sent = 0;
  while (sent < wire.size()) {
    const ssize_t n = ::send(fd, wire.data() + sent, wire.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// The next line without its CR LF; false when the link ends first. The
// simulator negotiates nothing unless asked, so an IAC here means the
// figures would not be the ones meant.
bool NextLine(std::string& line) {
  for (;;) {
    const std::size_t end = pending.find("\r\n");
    if (end != std::string::npos) {
      line.assign(pending, 0, end);
      pending.erase(0, end + 2);
      return true;
    }
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    if (std::memchr(buffer, 0xFF, static_cast<std::size_t>(n)) != nullptr) {
      std::fprintf(stderr, "plain_client: telnet command from the peer\n");
      return false;
    }
    pending.append(buffer, static_cast<std::size_t>(n));
  }
}

std::string RequestFrame(int address) {
  std::string frame(zmt::kDefaultAccessCode.begin(), zmt::kDefaultAccessCode.end());
  frame += static_cast<char>(address);
  return Framed(frame);
}

bool ReadIPv4Target(const std::string& target, sockaddr_in& peer) {
  const std::size_t colon = target.rfind(':');
  if (colon == std::string::npos) return false;
  peer = sockaddr_in{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<std::uint16_t>(std::atoi(target.c_str() + colon + 1)));
  return ::inet_pton(AF_INET, target.substr(0, colon).c_str(), &peer.sin_addr) == 1;
}

// One device of many, a step at a time as its bytes come.
struct Device {
  int fd = -1;
  int address = 0;
  std::string pending;
  enum class Phase { Connecting, Requesting, Answering, Leaving, Done } phase = Phase::Connecting;
  std::size_t sent = 0;  // commands sent, over all passes
};

bool SendOn(int socket, const std::string& wire) {
  // A few bytes to a socket that has just answered: they fit at once.
  return ::send(socket, wire.data(), wire.size(), MSG_NOSIGNAL) ==
         static_cast<ssize_t>(wire.size());
}

int RunMany(const std::string& file, long repeat, const std::vector<std::string>& commands) {
  std::ifstream in(file);
  std::string row;
  std::vector<Device> devices;
  std::getline(in, row);  // the header
  while (std::getline(in, row)) {
    if (row.empty()) continue;
    const std::size_t comma = row.find(',');
    sockaddr_in peer{};
    if (row.rfind("tcp:", 0) != 0 || comma == std::string::npos ||
        !ReadIPv4Target(row.substr(4, comma - 4), peer)) {
      std::fprintf(stderr, "plain_client: not a tcp:IPv4:PORT device: %s\n", row.c_str());
      return 64;
    }
    Device device;
    device.address = std::atoi(row.c_str() + comma + 1);
    device.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (device.fd < 0 ||
        (::connect(device.fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0 &&
         errno != EINPROGRESS)) {
      std::perror("plain_client: connect");
      return 2;
    }
    devices.push_back(std::move(device));
  }
  std::vector<std::string> wires;
  for (const std::string& command : commands) wires.push_back(Framed(command));
  const std::string leave = Framed(zmt::kLeaveServiceCommand);
  const std::size_t total = wires.size() * static_cast<std::size_t>(repeat);

  std::vector<pollfd> polls(devices.size());
  std::size_t done = 0;
  while (done < devices.size()) {
    for (std::size_t i = 0; i < devices.size(); ++i) {
      const Device& d = devices[i];
      polls[i].fd = d.phase == Device::Phase::Done ? -1 : d.fd;
      polls[i].events = d.phase == Device::Phase::Connecting ? POLLOUT : POLLIN;
    }
    if (::poll(polls.data(), polls.size(), 10000) <= 0) return 2;
    for (std::size_t i = 0; i < devices.size(); ++i) {
      Device& d = devices[i];
      if (polls[i].revents == 0) continue;
      if (d.phase == Device::Phase::Connecting) {
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(d.fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0 || !SendOn(d.fd, RequestFrame(d.address))) return 2;
        d.phase = Device::Phase::Requesting;
        continue;
      }
      char buffer[4096];
      const ssize_t n = ::recv(d.fd, buffer, sizeof buffer, 0);
      if (n <= 0) return 2;
      d.pending.append(buffer, static_cast<std::size_t>(n));
      for (std::size_t end; (end = d.pending.find("\r\n")) != std::string::npos;) {
        const std::string line = d.pending.substr(0, end);
        d.pending.erase(0, end + 2);
        if (d.phase == Device::Phase::Requesting && line != "SS" && line != "SR") continue;
        if (d.phase == Device::Phase::Answering && (line == "*" || line == "N")) {
          std::fprintf(stderr, "plain_client: device %d answered %s\n", d.address, line.c_str());
          return 1;
        }
        if (d.phase == Device::Phase::Leaving) {
          if (line != "N") continue;
          ::close(d.fd);
          d.phase = Device::Phase::Done;
          ++done;
          break;
        }
        const bool more = d.sent < total;
        if (!SendOn(d.fd, more ? wires[d.sent % wires.size()] : leave)) return 2;
        d.phase = more ? Device::Phase::Answering : Device::Phase::Leaving;
        d.sent += more;
      }
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: plain_client HOST:PORT ADDRESS REPEAT COMMAND...\n"
                 "       plain_client --devices FILE REPEAT COMMAND...\n");
    return 64;
  }
  if (std::strcmp(argv[1], "--devices") == 0) {
    const long passes = std::atol(argv[3]);
    if (passes < 1) return 64;
    return RunMany(argv[2], passes, std::vector<std::string>(argv + 4, argv + argc));
  }
  sockaddr_in peer{};
  const int address = std::atoi(argv[2]);
  const long repeat = std::atol(argv[3]);
  if (!ReadIPv4Target(argv[1], peer) || address < 0 || address > 255 || repeat < 1) {
    std::fprintf(stderr, "plain_client: bad IPv4:PORT, ADDRESS or REPEAT\n");
    return 64;
  }
  const std::vector<std::string> commands(argv + 4, argv + argc);

  fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
    std::perror("plain_client: connect");
    return 2;
  }

  std::string line;
  if (!SendAll(RequestFrame(address))) return 2;
  do {
    if (!NextLine(line)) return 2;
  } while (line != "SS" && line != "SR");

  std::vector<std::string> wires;
  for (const std::string& command : commands) wires.push_back(Framed(command));
  for (long pass = 0; pass < repeat; ++pass) {
    for (const std::string& wire : wires) {
      if (!SendAll(wire) || !NextLine(line)) return 2;
      if (line == "*" || line == "N") {
        std::fprintf(stderr, "plain_client: %s answered %s\n", wire.c_str(), line.c_str());
        return 1;
      }
    }
  }
  if (!SendAll(Framed(zmt::kLeaveServiceCommand))) return 2;
  do {
    if (!NextLine(line)) return 2;
  } while (line != "N");
  ::close(fd);
  return 0;
}
