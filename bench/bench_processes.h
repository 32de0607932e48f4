#pragma once
// What the benchmarks that run zmtctl and zmtsim as processes share:
// starting a program without a display, waiting for it with its CPU time
// and peak resident memory, the simulator with its output drained, medians,
// and the machine's name and load for the printout. Each benchmark is one
// translation unit, so everything here is inline; the one that starts the
// simulator defines ZMTSIM_PATH.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_check.h"

extern char** environ;

namespace bench {

inline double NowMs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline std::string Joined(const std::vector<double>& values, const char* format) {
  std::string text;
  for (double v : values) {
    char piece[32];
    std::snprintf(piece, sizeof piece, format, v);
    text += piece;
    text += ' ';
  }
  return text;
}

// The environment of every program measured: ours without a display, so
// that nothing can reach for one.
inline std::vector<char*> HeadlessEnvironment() {
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "DISPLAY=", 8) == 0 || std::strncmp(*e, "WAYLAND_DISPLAY=", 16) == 0) {
      continue;
    }
    env.push_back(*e);
  }
  env.push_back(nullptr);
  return env;
}

// Starts `args` with standard output on `out` (-1: /dev/null), standard
// error on /dev/null unless `keepStderr`. Everything the child needs is made
// before the fork, which the drain threads make a multi-threaded one.
inline pid_t Spawn(const std::vector<std::string>& args, int out = -1, bool keepStderr = false) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> env = HeadlessEnvironment();
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  const pid_t pid = ::fork();
  if (pid < 0) Fail("fork failed");
  if (pid == 0) {
    ::dup2(null, 0);
    ::dup2(out >= 0 ? out : null, 1);
    if (!keepStderr) ::dup2(null, 2);
    ::execve(argv[0], argv.data(), env.data());
    ::_exit(127);
  }
  ::close(null);
  return pid;
}

struct Finished {
  int status = 0;
  double wallMs = 0;
  double cpuMs = 0;  // user + system
  long maxRssKb = 0;
};

inline Finished Wait(pid_t pid, double startedMs) {
  Finished f;
  rusage usage{};
  while (::wait4(pid, &f.status, 0, &usage) < 0) {
    if (errno != EINTR) Fail("wait4 failed");
  }
  f.wallMs = NowMs() - startedMs;
  const auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
  };
  f.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
  f.maxRssKb = usage.ru_maxrss;
  return f;
}

inline Finished RunToEnd(const std::vector<std::string>& args) {
  const double start = NowMs();
  const Finished f = Wait(Spawn(args, -1, true), start);
  if (!WIFEXITED(f.status) || WEXITSTATUS(f.status) != 0) {
    std::string line;
    for (const std::string& a : args) line += a + " ";
    Fail("this run did not end with 0 (status " + std::to_string(f.status) + "): " + line);
  }
  return f;
}

// zmtsim with its standard output read by a thread: the greeting gives the
// first port, the rest (a line per command) is read and its answers counted,
// so the simulator never blocks on a full pipe.
class Simulator {
 public:
  explicit Simulator(const std::vector<std::string>& options) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) Fail("pipe failed");
    std::vector<std::string> args = {ZMTSIM_PATH};
    args.insert(args.end(), options.begin(), options.end());
    pid_ = Spawn(args, fds[1], true);
    LiveSimulators().push_back(pid_);
    ::close(fds[1]);
    reader_ = fds[0];
    std::string greeting;
    char c = 0;
    while (port_ == 0 && ::read(reader_, &c, 1) == 1) {
      if (c != '\n') {
        greeting += c;
        continue;
      }
      // "telnet server on 127.0.0.1 port P" or "... ports P to Q, one device each"
      for (const char* word : {" port ", " ports "}) {
        const std::size_t at = greeting.find(word);
        if (at != std::string::npos) port_ = std::atoi(greeting.c_str() + at + std::strlen(word));
      }
      greeting.clear();
    }
    drain_ = std::thread([this] {
      char buffer[65536];
      std::string line;
      ssize_t n = 0;
      while ((n = ::read(reader_, buffer, sizeof buffer)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
          if (buffer[i] != '\n') {
            line += buffer[i];
            continue;
          }
          // "tcp ...: :GP; -> 0A?3?2?05": a command answered; " -> N" a refusal.
          if (line.find("; -> ") != std::string::npos && line.find("; -> N") == std::string::npos) {
            ++answered_;
          }
          if (line.find(": client ") != std::string::npos &&
              line.find(" connected") != std::string::npos) {
            ++connected_;
          }
          for (const char* gone :
               {": client disconnected", ": connection lost: ", ": connection closed"}) {
            if (line.find(gone) != std::string::npos) ++dropped_;
          }
          line.clear();
        }
      }
    });
  }
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;
  ~Simulator() {
    auto& live = LiveSimulators();
    live.erase(std::remove(live.begin(), live.end(), pid_), live.end());
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    drain_.join();
    ::close(reader_);
  }
  int Port() const { return port_; }  // 0: it did not start
  // The commands the simulator has answered so far, by its own account: what
  // a check holds against the exchanges a run claims.
  long Answered() const { return answered_; }
  // The simulator writes its line before the answer goes out, so a client
  // that has its answers finds them counted once the pipe is read: waits
  // for that, within a bound, and says whether the count got there.
  bool AnsweredAtLeast(long count) const {
    for (int i = 0; i < 1000 && answered_ < count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return answered_ >= count;
  }
  // A device takes one client at a time and refuses the next until it has
  // seen the last one go, which a client that just ended may not have
  // given it time for: a run waits for that, within a bound.
  bool ClientsGone() const {
    for (int i = 0; i < 1000 && connected_ != dropped_; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return connected_ == dropped_;
  }
  // CPU time the simulator has had so far (its one thread), to the
  // nanosecond: the scheduler's own count.
  double CpuMs() const {
    std::ifstream file("/proc/" + std::to_string(pid_) + "/schedstat");
    double ns = 0;
    file >> ns;
    return ns / 1e6;
  }

 private:
  pid_t pid_ = -1;
  int reader_ = -1;
  int port_ = 0;
  std::atomic<long> answered_{0};
  std::atomic<long> connected_{0};
  std::atomic<long> dropped_{0};
  std::thread drain_;
};

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  if (!file.flush()) Fail("cannot write " + path);
}

inline std::string Target(int port) { return "127.0.0.1:" + std::to_string(port); }

inline std::string FirstLineOf(const char* path, const char* prefix) {
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind(prefix, 0) == 0) return line.substr(line.find(':') + 2);
  }
  return "unknown";
}

inline std::string LoadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string a, b, c;
  file >> a >> b >> c;
  return a + " " + b + " " + c;
}

}  // namespace bench
