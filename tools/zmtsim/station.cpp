/*
 * Joins a device to two byte channels and moves data between them without blocking. Incoming bytes
 * pass through the telnet codec if the channel uses it, then the framer, and wait as held frames
 * until the device takes them. Answers go back through the codec into the outbox and, once due,
 * into unsent, the bytes offered to the descriptor. Watch, poll and Act must run in that order on
 * the same vector, because Act uses the indexes Watch stored. Pump does the timed work.
 */
#include "station.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "say.h"

namespace zmtsim {
namespace {

// Steady time, so a change of the wall clock shifts no deadline. Read stamps answers with it and
// Pump compares its argument with those stamps, so the caller must pass milliseconds of the same
// clock.
std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// What a telnet server of the usual kind says first: it offers to echo and
// to suppress go-ahead, and asks for the terminal type and window size.
const std::string kNegotiations(
    "\xFF\xFB\x01"
    "\xFF\xFB\x03"
    "\xFF\xFD\x18"
    "\xFF\xFA\x18\x01\xFF\xF0"
    "\xFF\xFD\x1F",
    18);

}  // namespace

// options_ is a reference, so the caller's options must outlive the station.
Station::Station(const Options& options, const DeviceSetup& setup, std::string tcpName,
                 std::string ptyName, std::string label)
    : options_(options),
      device_(setup),
      tcp_(std::move(tcpName), true, options),
      pty_(std::move(ptyName), false, options),
      label_(std::move(label)) {}

Station::~Station() {
  for (int fd : {listener_, tcp_.fd, pty_.fd, ptySlave_}) {
    if (fd >= 0) ::close(fd);
  }
}

void Station::Serve(int listener) { listener_ = listener; }

bool Station::OpenPty() {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    std::fprintf(stderr, "zmtsim: cannot open a pseudo-terminal: %s\n", std::strerror(errno));
    if (master >= 0) ::close(master);
    return false;
  }
  pty_.fd = master;
  // ptsname returns a static buffer that a later call may overwrite, hence the copy into a string.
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

void Station::Log(const Channel& channel, const std::string& line) const {
  Say(channel.name + ": " + line);
}

void Station::Accept() {
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  const int fd = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return;
  // Zeroed so that a failed lookup still leaves empty strings to print.
  char host[NI_MAXHOST] = {}, service[NI_MAXSERV] = {};
  ::getnameinfo(reinterpret_cast<sockaddr*>(&peer), length, host, sizeof host, service,
                sizeof service, NI_NUMERICHOST | NI_NUMERICSERV);
  const std::string who = std::string(host) + " port " + service;
  if (tcp_.Open()) {
    Log(tcp_, "refused " + who + ": one client at a time");
    ::close(fd);
    return;
  }
  // Pieces are only pieces if each write leaves at once.
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  tcp_.Reset();
  tcp_.fd = fd;
  Log(tcp_, "client " + who + " connected");
  if (options_.negotiate) {
    // Goes into unsent and not the outbox, so the answer delay does not apply and it precedes the
    // first answer.
    tcp_.unsent += kNegotiations;
    Log(tcp_,
        "telnet negotiations sent: WILL ECHO, WILL SUPPRESS-GO-AHEAD, DO TERMINAL-TYPE, "
        "SB TERMINAL-TYPE SEND, DO NAWS");
  }
}

void Station::Drop(Channel& channel, const std::string& why) {
  if (&channel == &pty_) return;  // the serial side has no connection to lose
  ::close(channel.fd);
  channel.fd = -1;
  channel.Reset();
  // With no last speaker, Pump gives unasked output to an open channel, telnet first.
  if (last_ == &channel) last_ = nullptr;
  Log(channel, why);
}

void Station::Read(Channel& channel) {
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
  // Reports noise with the read that brought it, instead of at the next message.
  channel.framer.FlushIgnored(frames);
  // New frames go behind those still held, so requests are answered in the order they came even
  // after a backlog.
  channel.held.insert(channel.held.end(), frames.begin(), frames.end());
  Handle(channel, now);
}

// Feeds held frames to the device until none are left or the channel is backlogged. Read calls it
// for new input, and Pump calls it again in turn with Send, as sending makes room.
void Station::Handle(Channel& channel, std::int64_t now) {
  while (!channel.held.empty() && !channel.Backlogged()) {
    const Frame frame = std::move(channel.held.front());
    channel.held.pop_front();
    last_ = &channel;
    Output output = device_.Handle(frame, now);
    const int before = channel.commands;
    channel.commands += output.commands;
    Deliver(channel, std::move(output), now);
    const int limit = options_.closeAfterCommands;
    // True only for the frame that crosses the limit, so the close is queued once: with a limit of
    // 6, going from 5 to 6 matches, and at the next command before is already 6. The close goes
    // behind the answer just delivered.
    if (channel.telnet && limit > 0 && before < limit && channel.commands >= limit) {
      Log(channel, "closing the connection after " + std::to_string(limit) + " commands");
      channel.outbox.PutClose(now);
    }
  }
}

void Station::Deliver(Channel& channel, Output output, std::int64_t now) {
  for (const std::string& line : output.log) Log(channel, line);
  if (output.bytes.empty() || !channel.Open()) return;
  std::string wire;
  if (channel.telnet) {
    channel.codec.Send(output.bytes, wire);
  } else {
    wire = std::move(output.bytes);
  }
  channel.outbox.Put(wire, now);
}

// Takes from the outbox only when unsent is empty, so a piece is not joined to the one before. It
// returns when nothing is due, when the kernel takes less than offered, or after one write in
// pieces; bytes left in unsent make Watch ask for POLLOUT.
void Station::Send(Channel& channel, std::int64_t now) {
  while (channel.Open()) {
    if (channel.unsent.empty() && !channel.closeWhenSent) {
      Outbox::Due due = channel.outbox.Take(now);
      channel.unsent = std::move(due.bytes);
      channel.closeWhenSent = due.close;
      if (channel.unsent.empty() && !channel.closeWhenSent) return;
    }
    if (!channel.unsent.empty()) {
      // MSG_NOSIGNAL turns a vanished peer into an EPIPE error instead of a signal that ends the
      // process. send works on sockets only, so the pseudo-terminal uses write.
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

void Station::Pump(std::int64_t now) {
  // The tick comes before the held commands, so a deadline reached by now takes effect before they
  // are handled.
  if (Output left = device_.Tick(now); !left.bytes.empty() || !left.log.empty()) {
    Channel* to = last_ && last_->Open() ? last_
                  : tcp_.Open()          ? &tcp_
                  : pty_.Open()          ? &pty_
                                         : nullptr;
    if (to) {
      Deliver(*to, std::move(left), now);
    } else {
      for (const std::string& line : left.log) Say(label_ + line);
    }
  }
  for (Channel* channel : {&tcp_, &pty_}) {
    // What the kernel takes makes room for held messages, and their answers
    // may go at once: round again until neither moves.
    do {
      Handle(*channel, now);
      Send(*channel, now);
    } while (channel->Open() && !channel->held.empty() && !channel->Backlogged());
  }
}

void Station::Watch(std::vector<pollfd>& polls) {
  auto add = [&polls](int fd, short events) {
    polls.push_back({fd, events, 0});
    return static_cast<int>(polls.size()) - 1;
  };
  // The listener stays watched while a client is connected, so that Accept can refuse a second
  // one.
  listenerAt_ = listener_ >= 0 ? add(listener_, POLLIN) : -1;
  for (auto [channel, at] : {std::pair{&tcp_, &tcpAt_}, std::pair{&pty_, &ptyAt_}}) {
    *at = -1;
    if (!channel->Open()) continue;
    // Even with no events asked for, poll reports POLLHUP and POLLERR, so a lost peer is noticed
    // while reading is paused.
    short events = channel->Reading() ? POLLIN : 0;
    if (!channel->unsent.empty()) events |= POLLOUT;
    *at = add(channel->fd, events);
  }
}

void Station::Act(const std::vector<pollfd>& polls) {
  auto revents = [&polls](int at) {
    return at < 0 ? 0 : polls[static_cast<std::size_t>(at)].revents;
  };
  if (revents(listenerAt_) & POLLIN) Accept();
  for (auto [channel, at] : {std::pair{&tcp_, tcpAt_}, std::pair{&pty_, ptyAt_}}) {
    // A client accepted just now was not in the poll set.
    if (at < 0 || !channel->Open()) continue;
    if (revents(at) & (POLLIN | POLLHUP | POLLERR)) Read(*channel);
  }
}

// The earliest of the device's deadline and the open channels' outbox heads: 1500 from the device
// and 1200 from one outbox give 1200. Bytes in unsent are not counted, since POLLOUT wakes the
// caller for them.
std::optional<std::int64_t> Station::NextDue() const {
  std::optional<std::int64_t> next = device_.NextDeadline();
  for (const Channel* channel : {&tcp_, &pty_}) {
    if (!channel->Open()) continue;
    if (const auto due = channel->outbox.NextDue(); due && (!next || *due < *next)) next = due;
  }
  return next;
}

}  // namespace zmtsim
