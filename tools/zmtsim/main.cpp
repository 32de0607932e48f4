// zmtsim: a ZMT device on the desk. The device itself is Device; this file
// is only its I/O: one telnet client at a time on a TCP port, and a
// pseudo-terminal for the serial side, in one poll loop.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "device.h"
#include "input_framer.h"
#include "link/telnet_codec.h"
#include "options.h"
#include "outbox.h"

namespace zmtsim {
namespace {

volatile sig_atomic_t g_stopSignal = 0;
void OnStopSignal(int signal) { g_stopSignal = signal; }

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void Say(const std::string& line) { std::printf("%s\n", line.c_str()); }

// Output waiting for a peer that does not read: above this we stop reading
// from it, so a peer cannot make us hold more than one answer's worth.
constexpr std::size_t kBacklogLimit = 64 * 1024;

// What a telnet server of the usual kind says first: it offers to echo and
// to suppress go-ahead, and asks for the terminal type and window size.
const std::string kNegotiations(
    "\xFF\xFB\x01"
    "\xFF\xFB\x03"
    "\xFF\xFD\x18"
    "\xFF\xFA\x18\x01\xFF\xF0"
    "\xFF\xFD\x1F",
    18);

struct Channel {
  Channel(const char* name, const Options& options)
      : name(name),
        framer(options.accessCode),
        outbox(options.delayMs, options.pieces, options.pieceGapMs) {}

  const char* name;
  int fd = -1;
  bool telnet = false;
  zmt::TelnetCodec codec;
  InputFramer framer;
  Outbox outbox;
  std::string unsent;  // due bytes the kernel has not taken yet
  bool closeWhenSent = false;
  int commands = 0;

  bool Open() const { return fd >= 0; }
  bool Backlogged() const { return unsent.size() + outbox.Size() > kBacklogLimit; }
  void Log(const std::string& line) const { Say(std::string(name) + ": " + line); }

  void Reset() {
    codec = zmt::TelnetCodec();
    framer.Reset();
    outbox.Clear();
    unsent.clear();
    closeWhenSent = false;
    commands = 0;
  }
};

class Simulator {
 public:
  Simulator(const Options& options)
      : options_(options), device_(options.device), tcp_("tcp", options), pty_("pty", options) {
    tcp_.telnet = true;
  }
  ~Simulator() {
    for (int fd : {listener_, tcp_.fd, pty_.fd, ptySlave_}) {
      if (fd >= 0) ::close(fd);
    }
  }

  bool Listen();
  bool OpenPty();
  void Greet() const;
  int Run();

 private:
  void Accept();
  void Read(Channel& channel);
  void Deliver(Channel& channel, Output output, std::int64_t now);
  void Send(Channel& channel, std::int64_t now);
  void Drop(Channel& channel, const std::string& why);
  int TimeoutMs(std::int64_t now) const;

  const Options& options_;
  Device device_;
  Channel tcp_;
  Channel pty_;
  Channel* last_ = nullptr;  // the channel that spoke last hears what the device says unasked
  int listener_ = -1;
  int ptySlave_ = -1;
  std::string where_;
  std::string ptyPath_;
};

bool Simulator::Listen() {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(options_.port);
  const std::string what = "zmtsim: cannot listen on " + options_.bind + " port " + port + ": ";
  if (const int rc = ::getaddrinfo(options_.bind.c_str(), port.c_str(), &hints, &found); rc != 0) {
    std::fprintf(stderr, "%s%s\n", what.c_str(), ::gai_strerror(rc));
    return false;
  }
  int error = 0;
  for (addrinfo* a = found; a && listener_ < 0; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      error = errno;
      continue;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 4) == 0) {
      listener_ = fd;
    } else {
      error = errno;
      ::close(fd);
    }
  }
  ::freeaddrinfo(found);
  if (listener_ < 0) {
    std::fprintf(stderr, "%s%s\n", what.c_str(), std::strerror(error));
    return false;
  }
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &length);
  char host[NI_MAXHOST] = {}, service[NI_MAXSERV] = {};
  ::getnameinfo(reinterpret_cast<sockaddr*>(&bound), length, host, sizeof host, service,
                sizeof service, NI_NUMERICHOST | NI_NUMERICSERV);
  where_ = std::string(host) + " port " + service;
  return true;
}

bool Simulator::OpenPty() {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    std::fprintf(stderr, "zmtsim: cannot open a pseudo-terminal: %s\n", std::strerror(errno));
    if (master >= 0) ::close(master);
    return false;
  }
  pty_.fd = master;
  ptyPath_ = ::ptsname(master);
  // Raw until the console sets its own line settings: no echo, no CR/LF
  // translation of the answers.
  termios raw{};
  ::tcgetattr(master, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(master, TCSANOW, &raw);
  // We hold the slave open ourselves: with no slave open a master reports
  // a hang-up on every poll, and the console opens and closes it at will.
  ptySlave_ = ::open(ptyPath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (ptySlave_ < 0) {
    std::fprintf(stderr, "zmtsim: cannot open %s: %s\n", ptyPath_.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

void Simulator::Greet() const {
  if (listener_ >= 0) Say("telnet server on " + where_);
  if (pty_.Open()) Say("pseudo-terminal " + ptyPath_);
  Say("machine address " + std::to_string(device_.Address()) + ", " +
      (options_.accessCode == kDefaultAccessCode ? "the console's default access code"
                                                 : "access code from --access-code") +
      ", normal mode");
  if (options_.closeAfterCommands > 0 && listener_ < 0) {
    Say("--close-after has no connection to close without TCP");
  }
}

void Simulator::Accept() {
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  const int fd = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return;
  char host[NI_MAXHOST] = {}, service[NI_MAXSERV] = {};
  ::getnameinfo(reinterpret_cast<sockaddr*>(&peer), length, host, sizeof host, service,
                sizeof service, NI_NUMERICHOST | NI_NUMERICSERV);
  const std::string who = std::string(host) + " port " + service;
  if (tcp_.Open()) {
    tcp_.Log("refused " + who + ": one client at a time");
    ::close(fd);
    return;
  }
  // Pieces are only pieces if each write leaves at once.
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  tcp_.Reset();
  tcp_.fd = fd;
  tcp_.Log("client " + who + " connected");
  if (options_.negotiate) {
    tcp_.unsent += kNegotiations;
    tcp_.Log(
        "telnet negotiations sent: WILL ECHO, WILL SUPPRESS-GO-AHEAD, DO TERMINAL-TYPE, "
        "SB TERMINAL-TYPE SEND, DO NAWS");
  }
}

void Simulator::Drop(Channel& channel, const std::string& why) {
  if (&channel == &pty_) return;  // the serial side has no connection to lose
  ::close(channel.fd);
  channel.fd = -1;
  channel.Reset();
  if (last_ == &channel) last_ = nullptr;
  channel.Log(why);
}

void Simulator::Read(Channel& channel) {
  char buffer[4096];
  const ssize_t n = ::read(channel.fd, buffer, sizeof buffer);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (n <= 0) {
    Drop(channel,
         n == 0 ? "client disconnected" : std::string("connection lost: ") + std::strerror(errno));
    return;
  }
  const std::int64_t now = NowMs();
  std::string data, reply;
  if (channel.telnet) {
    channel.codec.Receive(std::string_view(buffer, static_cast<std::size_t>(n)), data, reply);
    channel.unsent += reply;  // negotiation answers are the transport's, never delayed
  } else {
    data.assign(buffer, static_cast<std::size_t>(n));
  }
  std::vector<Frame> frames;
  channel.framer.Feed(data, frames);
  channel.framer.FlushIgnored(frames);
  if (!frames.empty()) last_ = &channel;
  for (const Frame& frame : frames) {
    Output output = device_.Handle(frame, now);
    const int before = channel.commands;
    channel.commands += output.commands;
    Deliver(channel, std::move(output), now);
    const int limit = options_.closeAfterCommands;
    if (channel.telnet && limit > 0 && before < limit && channel.commands >= limit) {
      channel.Log("closing the connection after " + std::to_string(limit) + " commands");
      channel.outbox.PutClose(now);
    }
  }
}

void Simulator::Deliver(Channel& channel, Output output, std::int64_t now) {
  for (const std::string& line : output.log) channel.Log(line);
  if (output.bytes.empty() || !channel.Open()) return;
  std::string wire;
  if (channel.telnet) {
    channel.codec.Send(output.bytes, wire);
  } else {
    wire = std::move(output.bytes);
  }
  channel.outbox.Put(wire, now);
}

void Simulator::Send(Channel& channel, std::int64_t now) {
  while (channel.Open()) {
    if (channel.unsent.empty() && !channel.closeWhenSent) {
      Outbox::Due due = channel.outbox.Take(now);
      channel.unsent = std::move(due.bytes);
      channel.closeWhenSent = due.close;
      if (channel.unsent.empty() && !channel.closeWhenSent) return;
    }
    if (!channel.unsent.empty()) {
      const ssize_t n =
          channel.telnet
              ? ::send(channel.fd, channel.unsent.data(), channel.unsent.size(), MSG_NOSIGNAL)
              : ::write(channel.fd, channel.unsent.data(), channel.unsent.size());
      if (n < 0) {
        if (errno == EAGAIN || errno == EINTR) return;
        if (&channel == &pty_) {
          channel.unsent.clear();  // nobody will read it
          return;
        }
        Drop(channel, std::string("connection lost: ") + std::strerror(errno));
        return;
      }
      channel.unsent.erase(0, static_cast<std::size_t>(n));
      if (!channel.unsent.empty()) return;
      // In pieces, one write per call and then back to poll for the gap.
      if (options_.pieces) return;
    }
    if (channel.closeWhenSent) {
      Drop(channel, "connection closed");
      return;
    }
  }
}

int Simulator::TimeoutMs(std::int64_t now) const {
  std::optional<std::int64_t> next = device_.NextDeadline();
  for (const Channel* channel : {&tcp_, &pty_}) {
    if (!channel->Open()) continue;
    if (const auto due = channel->outbox.NextDue(); due && (!next || *due < *next)) next = due;
  }
  if (!next) return -1;
  return static_cast<int>(std::clamp<std::int64_t>(*next - now, 0, 60000));
}

int Simulator::Run() {
  sigset_t stop, open;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  // Blocked except inside ppoll: a signal then always wakes the loop.
  sigprocmask(SIG_BLOCK, &stop, &open);
  sigdelset(&open, SIGINT);
  sigdelset(&open, SIGTERM);

  while (!g_stopSignal) {
    std::int64_t now = NowMs();
    if (Output left = device_.Tick(now); !left.bytes.empty() || !left.log.empty()) {
      Channel* to = last_ && last_->Open() ? last_
                    : tcp_.Open()          ? &tcp_
                    : pty_.Open()          ? &pty_
                                           : nullptr;
      if (to) {
        Deliver(*to, std::move(left), now);
      } else {
        for (const std::string& line : left.log) Say(line);
      }
    }
    for (Channel* channel : {&tcp_, &pty_}) Send(*channel, now);

    std::vector<pollfd> polls;
    const bool listening = listener_ >= 0;
    if (listening) polls.push_back({listener_, POLLIN, 0});
    Channel* channels[2] = {&tcp_, &pty_};
    int index[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) {
      Channel& channel = *channels[i];
      if (!channel.Open()) continue;
      short events = channel.Backlogged() ? 0 : POLLIN;
      if (!channel.unsent.empty()) events |= POLLOUT;
      index[i] = static_cast<int>(polls.size());
      polls.push_back({channel.fd, events, 0});
    }
    now = NowMs();
    const int timeout = TimeoutMs(now);
    timespec wait{timeout / 1000, (timeout % 1000) * 1000000L};
    const int ready = ::ppoll(polls.data(), polls.size(), timeout < 0 ? nullptr : &wait, &open);
    if (ready < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "zmtsim: poll failed: %s\n", std::strerror(errno));
      return 1;
    }
    if (listening && (polls[0].revents & POLLIN)) Accept();
    for (int i = 0; i < 2; ++i) {
      if (index[i] < 0 || !channels[i]->Open()) continue;
      const short revents = polls[static_cast<std::size_t>(index[i])].revents;
      if (revents & (POLLIN | POLLHUP | POLLERR)) Read(*channels[i]);
    }
  }
  Say(std::string("stopped by ") + (g_stopSignal == SIGINT ? "SIGINT" : "SIGTERM"));
  return 0;
}

}  // namespace
}  // namespace zmtsim

int main(int argc, char** argv) {
  using namespace zmtsim;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // one line at a time, also into a pipe
  const auto parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (std::holds_alternative<ShowHelp>(parsed)) {
    std::fputs(HelpText().c_str(), stdout);
    return 0;
  }
  if (const auto* error = std::get_if<OptionError>(&parsed)) {
    std::fprintf(stderr, "zmtsim: %s\n", error->message.c_str());
    return 2;
  }
  const Options& options = std::get<Options>(parsed);

  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);

  Simulator simulator(options);
  if (options.tcp && !simulator.Listen()) return 1;
  if (options.pty && !simulator.OpenPty()) return 1;
  simulator.Greet();
  return simulator.Run();
}
