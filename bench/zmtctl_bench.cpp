// Prints what zmtctl costs, each figure beside a reference measured in the
// same run, as a ratio:
//  1. the time of one command exchange with one device, beside
//     bench/plain_client (blocking sockets, the same bytes on the wire);
//     net of process start-up: each program runs a long and a short run
//     against the same simulator, and the difference in wall time is divided
//     by the difference in exchanges;
//  2. the commissioning script on 200 simulated devices at once (-j 200),
//     beside the same script on one device; with zmtctl's peak resident
//     memory and CPU time per device (from wait4);
//  3. from the exec of `zmtctl --tcp ... GP` to the first byte reaching a
//     listening socket of our own, without a display, beside the same for
//     the plain client (what starting any process costs here).
// Runs of the program and its reference alternate; medians are printed.
// A measurement, not a test: it exits 1 only when a run goes wrong.
//
// Usage: zmtctl_bench [runs [start-runs]]   (default 9 and 30)
//        zmtctl_bench --check   (one run of each at small sizes; each run's
//                                exchanges held against the simulator's
//                                count of the commands it answered)
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_processes.h"

namespace {

using bench::Check;
using bench::Fail;
using bench::Finished;
using bench::FirstLineOf;
using bench::Joined;
using bench::LoadAverage;
using bench::Median;
using bench::NowMs;
using bench::RunToEnd;
using bench::Simulator;
using bench::Spawn;
using bench::Target;
using bench::Wait;
using bench::WriteFile;

constexpr int kBenchDevices = 200;

// Passes of GP VER VDD in a long run and in a short one.
struct Repeats {
  long longer = 1000;
  long shorter = 100;
};

// One run to its end; the simulator must have answered at least `commands`
// more meanwhile, or the run measured something else.
Finished Measured(const Simulator& sim, const std::vector<std::string>& args, long commands) {
  const long before = sim.Answered();
  Check(sim.ClientsGone(), "the simulator let the last run's clients go");
  const Finished f = RunToEnd(args);
  Check(sim.AnsweredAtLeast(before + commands),
        args[0] + ": " + std::to_string(commands) + " commands answered");
  return f;
}

// ---- 1. one exchange ------------------------------------------------------

void ExchangeTime(const std::string& dir, const std::string& settings, int runs, bool check) {
  const Repeats repeats = check ? Repeats{20, 10} : Repeats{};
  const long longRepeat = repeats.longer;
  const long shortRepeat = repeats.shorter;
  Simulator sim({"--port", "0", "--no-pty"});
  if (sim.Port() == 0) Fail("zmtsim did not start");
  const std::string one = dir + "/device.csv";
  WriteFile(one, "link,address,label\ntcp:" + Target(sim.Port()) + ",0,device\n");
  const auto ctl = [&](long repeat) {
    return std::vector<std::string>{ZMTCTL_PATH,
                                    "--settings",
                                    settings,
                                    "--history",
                                    "off",
                                    "--address",
                                    "0",
                                    "--tcp",
                                    Target(sim.Port()),
                                    "--repeat",
                                    std::to_string(repeat),
                                    "GP",
                                    "VER",
                                    "VDD"};
  };
  const auto plain = [&](long repeat) {
    return std::vector<std::string>{PLAIN_CLIENT_PATH,
                                    Target(sim.Port()),
                                    "0",
                                    std::to_string(repeat),
                                    ":GP;",
                                    ":VER;",
                                    ":VDD;"};
  };
  // The same client's poll() loop with this one device: what waiting for
  // readiness, as any client of many devices at once must, adds.
  const auto polled = [&](long repeat) {
    return std::vector<std::string>{
        PLAIN_CLIENT_PATH, "--devices", one, std::to_string(repeat), ":GP;", ":VER;", ":VDD;"};
  };
  if (!check) {
    Measured(sim, ctl(shortRepeat), 0);  // a warm page cache for all
    Measured(sim, plain(shortRepeat), 0);
    Measured(sim, polled(shortRepeat), 0);
  }
  const auto run = [&](const std::vector<std::string>& args, long repeat) {
    return Measured(sim, args, 3 * repeat).wallMs;
  };
  std::vector<double> ctlLong, ctlShort, plainLong, plainShort, polledLong, polledShort;
  for (int i = 0; i < runs; ++i) {
    ctlLong.push_back(run(ctl(longRepeat), longRepeat));
    plainLong.push_back(run(plain(longRepeat), longRepeat));
    polledLong.push_back(run(polled(longRepeat), longRepeat));
    ctlShort.push_back(run(ctl(shortRepeat), shortRepeat));
    plainShort.push_back(run(plain(shortRepeat), shortRepeat));
    polledShort.push_back(run(polled(shortRepeat), shortRepeat));
  }
  const double exchanges = 3.0 * static_cast<double>(longRepeat - shortRepeat);
  const auto perExchangeUs = [exchanges](const std::vector<double>& longer,
                                         const std::vector<double>& shorter) {
    return (Median(longer) - Median(shorter)) * 1e3 / exchanges;
  };
  const double ctlUs = perExchangeUs(ctlLong, ctlShort);
  const double plainUs = perExchangeUs(plainLong, plainShort);
  const double polledUs = perExchangeUs(polledLong, polledShort);
  const double ratio = ctlUs / plainUs;
  std::printf("1. one command exchange, one device over TCP, %d runs of each, medians\n", runs);
  std::printf("   (a run: service in, --repeat N of GP VER VDD, service out; net of start-up:\n");
  std::printf("    (median wall of N=%ld - median wall of N=%ld) / %.0f exchanges)\n", longRepeat,
              shortRepeat, exchanges);
  std::printf("   zmtctl  N=%-5ld runs (ms): %s\n", longRepeat, Joined(ctlLong, "%.1f").c_str());
  std::printf("   zmtctl  N=%-5ld runs (ms): %s\n", shortRepeat, Joined(ctlShort, "%.1f").c_str());
  std::printf("   plain   N=%-5ld runs (ms): %s\n", longRepeat, Joined(plainLong, "%.1f").c_str());
  std::printf("   plain   N=%-5ld runs (ms): %s\n", shortRepeat,
              Joined(plainShort, "%.1f").c_str());
  std::printf("   poll    N=%-5ld runs (ms): %s\n", longRepeat, Joined(polledLong, "%.1f").c_str());
  std::printf("   poll    N=%-5ld runs (ms): %s\n", shortRepeat,
              Joined(polledShort, "%.1f").c_str());
  std::printf("   per exchange: zmtctl %.1f us, plain client %.1f us: %.2fx (target <= 1.2x: %s)\n",
              ctlUs, plainUs, ratio, ratio <= 1.2 ? "met" : "NOT MET");
  std::printf("   the plain client in its poll() loop: %.1f us; zmtctl over it %.2fx\n", polledUs,
              ctlUs / polledUs);
}

// ---- 2. a bench of 200 devices --------------------------------------------

void ManyDevices(Simulator& sim, const std::string& dir, const std::string& settings, int runs,
                 bool check) {
  std::string all = "link,address,label\n";
  for (int i = 0; i < kBenchDevices; ++i) {
    all += "tcp:" + Target(sim.Port() + i) + "," + std::to_string(i) + ",device " +
           std::to_string(i) + "\n";
  }
  const std::string many = dir + "/devices-200.csv";
  const std::string one = dir + "/devices-1.csv";
  const std::string script = dir + "/commissioning.zmt";
  WriteFile(many, all);
  WriteFile(one, "link,address,label\ntcp:" + Target(sim.Port()) + ",0,device 0\n");
  WriteFile(script, "# commissioning: service in and out around these\nGP\nCH 16\nGP\nVER\n");
  const auto ctl = [&](const std::string& devices) {
    return std::vector<std::string>{ZMTCTL_PATH,
                                    "--settings",
                                    settings,
                                    "--history",
                                    "off",
                                    "--devices",
                                    devices,
                                    "--script",
                                    script,
                                    "-j",
                                    std::to_string(kBenchDevices)};
  };
  const auto plain = [&](const std::string& devices) {
    return std::vector<std::string>{PLAIN_CLIENT_PATH, "--devices", devices, "1", ":GP;",
                                    ":CH16;",          ":GP;",      ":VER;"};
  };
  if (!check) {
    Measured(sim, ctl(one), 0);
    Measured(sim, ctl(many), 0);
    Measured(sim, plain(one), 0);
    Measured(sim, plain(many), 0);
  }
  struct Series {
    std::vector<double> ms, cpu, rss, simCpu;
    void Add(const Finished& f, double sim) {
      ms.push_back(f.wallMs);
      cpu.push_back(f.cpuMs);
      rss.push_back(static_cast<double>(f.maxRssKb) / 1024);
      simCpu.push_back(sim);
    }
  };
  Series ctlMany, ctlOne, plainMany, plainOne;
  // The script's four commands on each device.
  const auto measure = [&](Series& series, const std::vector<std::string>& args, int devices) {
    const double simBefore = sim.CpuMs();
    const Finished f = Measured(sim, args, 4L * devices);
    series.Add(f, sim.CpuMs() - simBefore);
  };
  for (int i = 0; i < runs; ++i) {
    measure(ctlMany, ctl(many), kBenchDevices);
    measure(ctlOne, ctl(one), 1);
    measure(plainMany, plain(many), kBenchDevices);
    measure(plainOne, plain(one), 1);
  }
  const double ratio = Median(ctlMany.ms) / Median(ctlOne.ms);
  const double plainRatio = Median(plainMany.ms) / Median(plainOne.ms);
  const double ctlExtra = Median(ctlMany.ms) - Median(ctlOne.ms);
  const double plainExtra = Median(plainMany.ms) - Median(plainOne.ms);
  std::printf(
      "2. commissioning script (service in, GP, CH 16, GP, VER, service out), %d runs "
      "of each, medians\n",
      runs);
  std::printf("   zmtctl, %d devices, -j %d (ms): %s\n", kBenchDevices, kBenchDevices,
              Joined(ctlMany.ms, "%.1f").c_str());
  std::printf("   zmtctl, 1 device (ms)          : %s\n", Joined(ctlOne.ms, "%.1f").c_str());
  std::printf("   plain, %d devices (ms)         : %s\n", kBenchDevices,
              Joined(plainMany.ms, "%.1f").c_str());
  std::printf("   plain, 1 device (ms)           : %s\n", Joined(plainOne.ms, "%.1f").c_str());
  std::printf("   wall: zmtctl %d devices %.1f ms, 1 device %.1f ms: %.2fx (target <= 2x: %s)\n",
              kBenchDevices, Median(ctlMany.ms), Median(ctlOne.ms), ratio,
              ratio <= 2 ? "met" : "NOT MET");
  std::printf("   the same for the plain client: %.1f ms, %.1f ms: %.2fx\n", Median(plainMany.ms),
              Median(plainOne.ms), plainRatio);
  std::printf("   %d devices more: zmtctl +%.1f ms, plain client +%.1f ms: %.2fx\n",
              kBenchDevices - 1, ctlExtra, plainExtra, ctlExtra / plainExtra);
  std::printf(
      "   peak resident (wait4): zmtctl %.1f MB (%d) / %.1f MB (1): %.2fx; "
      "plain %.1f MB / %.1f MB\n",
      Median(ctlMany.rss), kBenchDevices, Median(ctlOne.rss),
      Median(ctlMany.rss) / Median(ctlOne.rss), Median(plainMany.rss), Median(plainOne.rss));
  std::printf("   CPU, user + system: zmtctl %.1f ms (%d), %.3f ms per device; %.1f ms (1)\n",
              Median(ctlMany.cpu), kBenchDevices, Median(ctlMany.cpu) / kBenchDevices,
              Median(ctlOne.cpu));
  std::printf("                       plain  %.1f ms (%d), %.3f ms per device; %.1f ms (1)\n",
              Median(plainMany.cpu), kBenchDevices, Median(plainMany.cpu) / kBenchDevices,
              Median(plainOne.cpu));
  std::printf("   simulator CPU meanwhile: %.1f ms beside zmtctl, %.1f ms beside plain (%d)\n",
              Median(ctlMany.simCpu), Median(plainMany.simCpu), kBenchDevices);
}

// ---- 3. start to the first byte -------------------------------------------

// One run: from just before the fork to the first byte read from the
// accepted connection. The connection is then closed, which ends either
// program (a lost link), and the child is reaped before the next run.
double FirstByteMs(int listener, const std::vector<std::string>& args) {
  const double start = NowMs();
  const pid_t pid = Spawn(args);
  pollfd p{listener, POLLIN, 0};
  if (::poll(&p, 1, 10000) != 1) Fail("no connection within 10 s from " + args[0]);
  const int peer = ::accept(listener, nullptr, nullptr);
  char byte = 0;
  if (peer < 0 || ::recv(peer, &byte, 1, 0) != 1) Fail("no first byte from " + args[0]);
  const double end = NowMs();
  ::close(peer);
  const Finished f = Wait(pid, start);
  if (WIFSIGNALED(f.status))
    Fail(args[0] + " ended by signal " + std::to_string(WTERMSIG(f.status)));
  return end - start;
}

void StartToFirstByte(const std::string& settings, int runs) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener, 4) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
    Fail("cannot listen on 127.0.0.1");
  }
  const std::string target = Target(ntohs(addr.sin_port));
  const std::vector<std::string> ctl = {ZMTCTL_PATH, "--settings", settings, "--history", "off",
                                        "--address", "0",          "--tcp",  target,      "GP"};
  const std::vector<std::string> plain = {PLAIN_CLIENT_PATH, target, "0", "1", ":GP;"};
  FirstByteMs(listener, ctl);
  FirstByteMs(listener, plain);
  std::vector<double> ctlMs, plainMs;
  for (int i = 0; i < runs; ++i) {
    ctlMs.push_back(FirstByteMs(listener, ctl));
    plainMs.push_back(FirstByteMs(listener, plain));
  }
  ::close(listener);
  const double median = Median(ctlMs);
  std::printf("3. exec to the first byte on the wire, no display, %d runs of each, medians\n",
              runs);
  std::printf("   zmtctl --tcp ... GP (ms): %s\n", Joined(ctlMs, "%.2f").c_str());
  std::printf("   plain client (ms)       : %s\n", Joined(plainMs, "%.2f").c_str());
  std::printf("   zmtctl %.2f ms (target <= 50 ms: %s); plain client %.2f ms: %.1fx\n", median,
              median <= 50 ? "met" : "NOT MET", Median(plainMs), median / Median(plainMs));
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = bench::CheckMode(argc, argv);
  const int runs = check ? 1 : argc > 1 ? std::atoi(argv[1]) : 9;
  const int startRuns = check ? 1 : argc > 2 ? std::atoi(argv[2]) : 30;
  if (runs < 1 || startRuns < 1) {
    std::fprintf(stderr, "usage: zmtctl_bench [runs [start-runs]]\n");
    return 64;
  }
  ::signal(SIGPIPE, SIG_IGN);
  char dirTemplate[] = "/tmp/zmtctl_bench.XXXXXX";
  if (::mkdtemp(dirTemplate) == nullptr) Fail("mkdtemp failed");
  const std::string dir = dirTemplate;
  // An empty settings file: no developer's settings are read. zmtctl runs
  // with its history off (what these figures have always measured), and
  // the user's data folder points into ours should any run still write one.
  const std::string settings = dir + "/empty.ini";
  WriteFile(settings, "");
  ::setenv("XDG_DATA_HOME", dir.c_str(), 1);

  std::printf("zmtctl benchmarks (%u x %s)\n", std::thread::hardware_concurrency(),
              FirstLineOf("/proc/cpuinfo", "model name").c_str());
  std::printf("  load average before: %s\n", LoadAverage().c_str());
  // The bench's simulator first: each run leaves its client ports in
  // TIME-WAIT for a minute, scattered over the range a free port is taken
  // from, and 200 consecutive ones are soon hard to find there. Failing
  // that (a run of this program just before), ports below that range.
  std::unique_ptr<Simulator> bench;
  for (const char* base : {"0", "20000", "21000", "22000", "23000", "24000"}) {
    bench = std::make_unique<Simulator>(
        std::vector<std::string>{"--devices", std::to_string(kBenchDevices), "--port", base});
    if (bench->Port() != 0) break;
  }
  if (bench->Port() == 0) Fail("zmtsim found no 200 free ports");
  std::fflush(stdout);
  ExchangeTime(dir, settings, runs, check);
  std::fflush(stdout);
  ManyDevices(*bench, dir, settings, runs, check);
  bench.reset();
  std::fflush(stdout);
  StartToFirstByte(settings, startRuns);
  std::printf("  load average after: %s\n", LoadAverage().c_str());

  for (const char* name :
       {"/empty.ini", "/device.csv", "/devices-200.csv", "/devices-1.csv", "/commissioning.zmt"}) {
    ::unlink((dir + name).c_str());
  }
  ::rmdir(dir.c_str());
  return 0;
}
