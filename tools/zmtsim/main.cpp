// zmtsim: a ZMT device on the desk. The device itself is Device and its
// connections are a Station; this file is the program around them: the
// command line, the listening socket, and the one poll loop.
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "listeners.h"
#include "options.h"
#include "say.h"
#include "station.h"

namespace zmtsim {
namespace {

volatile sig_atomic_t g_stopSignal = 0;
void OnStopSignal(int signal) { g_stopSignal = signal; }

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class Simulator {
 public:
  explicit Simulator(const Options& options)
      : options_(options), station_(options, options.device, "tcp", "pty", "") {}

  bool Listen();
  bool OpenPty() { return station_.OpenPty(); }
  void Greet() const;
  int Run();

 private:
  int TimeoutMs(std::int64_t now) const;

  const Options& options_;
  Station station_;
  std::optional<Listener> listener_;
};

bool Simulator::Listen() {
  auto listened = zmtsim::Listen(options_.bind, options_.port);
  if (const auto* error = std::get_if<std::string>(&listened)) {
    std::fprintf(stderr, "zmtsim: %s\n", error->c_str());
    return false;
  }
  listener_ = std::get<Listener>(listened);
  station_.Serve(listener_->fd);
  return true;
}

void Simulator::Greet() const {
  if (listener_) {
    Say("telnet server on " + listener_->host + " port " + std::to_string(listener_->port));
  }
  if (!station_.PtyPath().empty()) Say("pseudo-terminal " + station_.PtyPath());
  Say("machine address " + std::to_string(station_.Unit().Address()) + ", " +
      (options_.accessCode == kDefaultAccessCode ? "the console's default access code"
                                                 : "access code from --access-code") +
      ", normal mode");
  if (options_.closeAfterCommands > 0 && !listener_) {
    Say("--close-after has no connection to close without TCP");
  }
}

int Simulator::TimeoutMs(std::int64_t now) const {
  const std::optional<std::int64_t> next = station_.NextDue();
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

  std::vector<pollfd> polls;
  while (!g_stopSignal) {
    station_.Pump(NowMs());
    polls.clear();
    station_.Watch(polls);
    const int timeout = TimeoutMs(NowMs());
    timespec wait{timeout / 1000, (timeout % 1000) * 1000000L};
    const int ready = ::ppoll(polls.data(), polls.size(), timeout < 0 ? nullptr : &wait, &open);
    if (ready < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "zmtsim: poll failed: %s\n", std::strerror(errno));
      return 1;
    }
    station_.Act(polls);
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
