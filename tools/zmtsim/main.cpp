// zmtsim: a ZMT device on the desk, or a bench of them. The device itself
// is Device and its connections are a Station; this file is the program
// around them: the command line, the listening sockets, and the one poll
// loop that serves every device.
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/integer_text.h"
#include "descriptors.h"
#include "listeners.h"
#include "options.h"
#include "say.h"
#include "station.h"

namespace zmtsim {
namespace {

// The handler does nothing but store the signal number, which is async-signal-safe. Zero means
// keep running, and the number later names the signal in the closing message.
volatile sig_atomic_t g_stopSignal = 0;
void OnStopSignal(int signal) { g_stopSignal = signal; }

// The cast keeps the 32 bits as they are; identifiers from 80000000 up merely pass through as
// negative numbers.
std::string Hex8(std::uint32_t value) { return zmt::HexText(static_cast<std::int32_t>(value), 8); }

// Steady time, so setting the system clock neither fires nor delays a deadline. Its origin is
// arbitrary and only differences matter.
std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Owns the stations and drives them from one thread. Listen and OpenPty come before Greet, which
// prints what they opened, and Run comes last. The Options are held by reference and must outlive
// this object.
class Simulator {
 public:
  explicit Simulator(const Options& options);

  bool Listen();
  bool OpenPty() { return stations_.front()->OpenPty(); }
  void Greet() const;
  int Run();

 private:
  int TimeoutMs(std::int64_t now) const;

  const Options& options_;
  std::vector<std::unique_ptr<Station>> stations_;  // device i is stations_[i]
  std::vector<Listener> listeners_;                 // their fds belong to the stations
};

Simulator::Simulator(const Options& options) : options_(options) {
  // A lone device keeps the address from the command line and logs without a prefix. In a bench
  // the index replaces the address and is added to the identifier: base 00C0FFEE gives device 2
  // the identifier 00C0FFF0.
  if (options.devices == 1) {
    stations_.push_back(std::make_unique<Station>(options, options.device, "tcp", "pty", ""));
    return;
  }
  for (int i = 0; i < options.devices; ++i) {
    DeviceSetup setup = options.device;
    // Fits one byte because ParseOptions allows at most 256 devices, so i ends at 255.
    setup.address = static_cast<std::uint8_t>(i);
    setup.identifier += static_cast<std::uint32_t>(i);
    const std::string name = "device " + std::to_string(i);
    stations_.push_back(
        std::make_unique<Station>(options, setup, name, name + " pty", name + ": "));
  }
}

bool Simulator::Listen() {
  auto listened = ListenOnPorts(options_.bind, options_.port, options_.devices);
  if (const auto* error = std::get_if<std::string>(&listened)) {
    std::fprintf(stderr, "zmtsim: %s\n", error->c_str());
    return false;
  }
  listeners_ = std::get<std::vector<Listener>>(std::move(listened));
  // On success there are exactly as many listeners as devices, in port order, so one index serves
  // both lists.
  for (std::size_t i = 0; i < listeners_.size(); ++i) stations_[i]->Serve(listeners_[i].fd);
  return true;
}

void Simulator::Greet() const {
  // Says where the code came from without printing its bytes.
  const std::string code = options_.accessCode == kDefaultAccessCode
                               ? "the console's default access code"
                               : "access code from --access-code";
  if (stations_.size() > 1) {
    const std::string last = std::to_string(stations_.size() - 1);
    Say("telnet servers on " + listeners_.front().host + " ports " +
        std::to_string(listeners_.front().port) + " to " + std::to_string(listeners_.back().port) +
        ", one device each");
    Say("machine addresses 0 to " + last + " in port order, " + code + ", normal mode");
    Say("identifiers " + Hex8(stations_.front()->Unit().Identifier()) + " to " +
        Hex8(stations_.back()->Unit().Identifier()) + " in port order");
    return;
  }
  const Station& station = *stations_.front();
  if (!listeners_.empty()) {
    Say("telnet server on " + listeners_.front().host + " port " +
        std::to_string(listeners_.front().port));
  }
  if (!station.PtyPath().empty()) Say("pseudo-terminal " + station.PtyPath());
  Say("machine address " + std::to_string(station.Unit().Address()) + ", identifier " +
      Hex8(station.Unit().Identifier()) + ", " + code + ", normal mode");
  if (options_.closeAfterCommands > 0 && listeners_.empty()) {
    Say("--close-after has no connection to close without TCP");
  }
}

// Milliseconds until the earliest deadline of any station, or -1 when none has one, which Run
// turns into an endless wait. A deadline already past gives 0. The cap of 60000 keeps the result
// within int; waking early is harmless because the loop simply works out the wait again.
int Simulator::TimeoutMs(std::int64_t now) const {
  std::optional<std::int64_t> next;
  for (const auto& station : stations_) {
    if (const auto due = station->NextDue(); due && (!next || *due < *next)) next = due;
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
  // The mask for ppoll is the one the process started with, minus the two stop signals, so they
  // get through there even if the parent had them blocked.
  sigdelset(&open, SIGINT);
  sigdelset(&open, SIGTERM);

  std::vector<pollfd> polls;
  // A signal that came before the mask was set has already stored its number, so the loop ends
  // here without waiting once.
  while (!g_stopSignal) {
    const std::int64_t now = NowMs();
    polls.clear();
    // Due work is done first, since it can change what a station waits for. The poll list is built
    // anew each round and handed unchanged to Act after the wait.
    for (const auto& station : stations_) {
      station->Pump(now);
      station->Watch(polls);
    }
    // The clock is read again because pumping a large bench takes time that would otherwise be
    // added to the wait.
    const int timeout = TimeoutMs(NowMs());
    // Splits milliseconds into seconds and nanoseconds: 1500 becomes 1 s and 500000000 ns. With -1
    // the value is not used, as a null pointer is passed instead.
    timespec wait{timeout / 1000, (timeout % 1000) * 1000000L};
    const int ready = ::ppoll(polls.data(), polls.size(), timeout < 0 ? nullptr : &wait, &open);
    if (ready < 0) {
      // A stop signal arrives as EINTR; going back to the loop condition is what notices it.
      if (errno == EINTR) continue;
      std::fprintf(stderr, "zmtsim: poll failed: %s\n", std::strerror(errno));
      return 1;
    }
    for (const auto& station : stations_) station->Act(polls);
  }
  Say(std::string("stopped by ") + (g_stopSignal == SIGINT ? "SIGINT" : "SIGTERM"));
  return 0;
}

}  // namespace
}  // namespace zmtsim

// Only the standard library's own exceptions (out of memory) can get out,
// and std::terminate is the end wanted for them.
// NOLINTNEXTLINE(bugprone-exception-escape): as above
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
  // Refers into parsed, which lives until main returns and so outlasts the simulator.
  const Options& options = std::get<Options>(parsed);

  // Installed before any socket is opened, so an early Ctrl-C is remembered and ends Run in the
  // orderly way.
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // Writing to a connection the peer has closed then fails with EPIPE instead of killing the whole
  // bench.
  signal(SIGPIPE, SIG_IGN);

  // Comes before the sockets are opened, so a failure here ends the program with nothing to undo.
  // Exit code 1 marks failures at run time, 2 a bad command line.
  if (const auto error = ReserveDescriptors(options)) {
    std::fprintf(stderr, "zmtsim: %s\n", error->c_str());
    return 1;
  }
  Simulator simulator(options);
  if (options.tcp && !simulator.Listen()) return 1;
  if (options.pty && !simulator.OpenPty()) return 1;
  simulator.Greet();
  return simulator.Run();
}
