// The real zmtsim as a separate process, over a real TCP connection with
// the console's own telnet framing, and over its pseudo-terminal.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "link/telnet_codec.h"

extern char** environ;

namespace {

// Under AddressSanitizer the simulator's resident memory is mostly the
// sanitizer's shadow and quarantine (about 35 MB at rest), so a bound on it
// says nothing about what the simulator holds; the sanitized round checks
// everything else.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPeakMemoryIsMeaningful = false;
#else
constexpr bool kPeakMemoryIsMeaningful = true;
#endif

using Clock = std::chrono::steady_clock;
// Only a guard against hanging: a healthy run takes milliseconds.
constexpr auto kPatience = std::chrono::seconds(10);

const std::string kCode("\x5A\x13\xB7\x2C\x91\x6E\xD4\x38", 8);
std::string Request(unsigned char address) { return kCode + static_cast<char>(address); }

// Waits until fd is readable or the patience runs out.
bool Readable(int fd, Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) return false;
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, static_cast<int>(left.count())) > 0;
}

class Simulator {
 public:
  // With `limits` (shell ulimit arguments), started through the shell that
  // sets them.
  explicit Simulator(std::vector<std::string> args, const std::string& limits = "") {
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    args.insert(args.begin(), ZMTSIM_PATH);
    std::string program = ZMTSIM_PATH;
    if (!limits.empty()) {
      program = "/bin/sh";
      args.insert(args.begin(), {"sh", "-c", "ulimit " + limits + " && exec \"$0\" \"$@\""});
    }
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
      throw std::runtime_error("spawn");
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;
  ~Simulator() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(out_);
    ::close(err_);
  }

  // The next line on stdout that begins with `prefix` (earlier ones are kept
  // in Output()), or "" if none came.
  std::string Line(const std::string& prefix) {
    const auto deadline = Clock::now() + kPatience;
    for (;;) {
      for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        output_ += line + "\n";
        if (line.rfind(prefix, 0) == 0) return line;
      }
      if (!Readable(out_, deadline)) return "";
      char buffer[4096];
      const ssize_t n = ::read(out_, buffer, sizeof buffer);
      if (n <= 0) return "";
      pending_.append(buffer, static_cast<std::size_t>(n));
    }
  }
  const std::string& Output() const { return output_; }

  // Ends the process with `signal` (or waits for it to end by itself) and
  // returns its exit status; the rest of stdout and all of stderr are read,
  // and its peak memory is kept for PeakKilobytes().
  int Finish(int signal = 0) {
    if (signal) ::kill(pid_, signal);
    while (!Line("\x01").empty()) {
    }
    const auto deadline = Clock::now() + kPatience;
    char buffer[4096];
    for (ssize_t n; Readable(err_, deadline) && (n = ::read(err_, buffer, sizeof buffer)) > 0;) {
      errors_.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid_, &status, 0, &usage);
    peakKilobytes_ = usage.ru_maxrss;
    pid_ = -1;
    return status;
  }
  const std::string& Errors() const { return errors_; }
  long PeakKilobytes() const { return peakKilobytes_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
  std::string pending_, output_, errors_;
  long peakKilobytes_ = 0;
};

int PortOf(const std::string& line) {
  const auto at = line.rfind(' ');
  return at == std::string::npos ? -1 : std::stoi(line.substr(at + 1));
}

// The first port of a bench's start line, "... ports P to Q, ...", if Q is
// the port of its last device.
int FirstPortOf(const std::string& line, int devices) {
  const auto at = line.find(" ports ");
  if (at == std::string::npos) return -1;
  const int first = std::stoi(line.substr(at + 7));
  const std::string last = " to " + std::to_string(first + devices - 1) + ",";
  return line.find(last) == std::string::npos ? -1 : first;
}

// The console's side of a telnet connection, with the console's own codec.
class Client {
 public:
  explicit Client(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  ~Client() { ::close(fd_); }
  bool Connected() const { return connected_; }

  void Send(const std::string& bytes) {
    std::string wire;
    codec_.Send(bytes, wire);
    Write(wire);
  }
  void Write(const std::string& wire) {
    ASSERT_EQ(::send(fd_, wire.data(), wire.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(wire.size()));
  }
  // Data received until it holds `count` CR LF, or the peer closed.
  std::string Lines(std::size_t count) {
    const auto deadline = Clock::now() + kPatience;
    auto complete = [&] {
      std::size_t n = 0;
      for (std::size_t at = 0; (at = data_.find("\r\n", at)) != std::string::npos; at += 2) ++n;
      return n >= count;
    };
    while (!complete() && !closed_ && Readable(fd_, deadline)) Read();
    std::string got;
    got.swap(data_);
    return got;
  }
  // Data received until it holds `text`, or the peer closed.
  std::string Until(const std::string& text) {
    const auto deadline = Clock::now() + kPatience;
    while (data_.find(text) == std::string::npos && !closed_ && Readable(fd_, deadline)) Read();
    std::string got;
    got.swap(data_);
    return got;
  }
  // Reads until the peer closes; true if it did.
  bool WaitForClose() {
    const auto deadline = Clock::now() + kPatience;
    while (!closed_ && Readable(fd_, deadline)) Read();
    return closed_;
  }
  const std::string& Negotiation() const { return negotiation_; }

 private:
  void Read() {
    char buffer[4096];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) {
      closed_ = true;
      return;
    }
    std::string reply;
    codec_.Receive(std::string_view(buffer, static_cast<std::size_t>(n)), data_, reply);
    negotiation_ += reply;
    if (!reply.empty()) Write(reply);
  }

  int fd_ = -1;
  bool connected_ = false;
  bool closed_ = false;
  zmt::TelnetCodec codec_;
  std::string data_, negotiation_;
};

TEST(ZmtsimProcess, ServesOneDeviceOverTelnetAndThePseudoTerminal) {
  Simulator sim({"--port", "0", "--address", "13"});
  const int port = PortOf(sim.Line("telnet server on 127.0.0.1 port "));
  ASSERT_GT(port, 0) << sim.Output();
  const std::string ptyLine = sim.Line("pseudo-terminal ");
  ASSERT_FALSE(ptyLine.empty()) << sim.Output();
  const std::string ptyPath = ptyLine.substr(ptyLine.rfind(' ') + 1);

  Client client(port);
  ASSERT_TRUE(client.Connected());
  // Address 13 is a CR on the wire and goes out as CR NUL; 255 is IAC and
  // goes out doubled. Both must reach the device as the plain byte, with
  // nothing left over for the device to ignore.
  client.Send(Request(13));
  EXPECT_EQ(client.Lines(1), "SS\r\n");
  client.Send(":ADRFF;:NORM;");
  EXPECT_EQ(client.Lines(2), "OK\r\nN\r\n");
  client.Send(Request(13));
  client.Send(Request(255));
  client.Send(":GP;");
  EXPECT_EQ(client.Lines(2), "SS\r\nFF,5,3,07\r\n");
  EXPECT_FALSE(sim.Line("tcp: :GP; -> FF,5,3,07").empty()) << sim.Output();
  EXPECT_EQ(sim.Output().find("no request and no command"), std::string::npos) << sim.Output();

  // The serial side is the same device, still in service mode.
  const int serial = ::open(ptyPath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(serial, 0) << ptyPath;
  termios raw{};
  ::tcgetattr(serial, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(serial, TCSANOW, &raw);
  const std::string command = ":CH16;:GP;";
  ASSERT_EQ(::write(serial, command.data(), command.size()), static_cast<ssize_t>(command.size()));
  std::string answer;
  const auto deadline = Clock::now() + kPatience;
  char buffer[256];
  for (ssize_t n; answer.size() < 14 && Readable(serial, deadline) &&
                  (n = ::read(serial, buffer, sizeof buffer)) > 0;) {
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(serial);
  EXPECT_EQ(answer, "OK\r\nFF,5,3,16\r\n");

  // Hostile noise (no IAC, so the telnet layer hands it on as data): the
  // device must still hear the request and the command behind it.
  std::mt19937 random(11);
  std::string noise(std::size_t{256} * 1024, '\0');
  for (char& c : noise) c = static_cast<char>(random() % 255);
  client.Write(noise);
  client.Send(Request(255) + ":VER;");
  EXPECT_NE(client.Until("V01.07 ZMT-SIM\r\n").find("SR\r\n"), std::string::npos);

  const int status = sim.Finish(SIGTERM);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string& out = sim.Output();
  EXPECT_NE(out.find("service request for address 13 ignored"), std::string::npos) << out;
  EXPECT_NE(out.find("address 13 -> 255"), std::string::npos) << out;
  EXPECT_NE(out.find("stopped by SIGTERM"), std::string::npos) << out;
  // The access code never appears in the log, as bytes or as hexadecimal.
  for (const std::string& secret : {kCode.substr(0, 4), std::string("5A13B72C"),
                                    std::string("5a13b72c"), std::string("5A 13 B7")}) {
    EXPECT_EQ(out.find(secret), std::string::npos);
  }
  EXPECT_EQ(sim.Errors(), "");
}

TEST(ZmtsimProcess, FaultsOfTheTransportStillCarryTheAnswers) {
  Simulator sim({"--port", "0", "--no-pty", "--negotiate", "--pieces", "--piece-gap", "1",
                 "--delay", "20", "--close-after", "2"});
  const int port = PortOf(sim.Line("telnet server on 127.0.0.1 port "));
  ASSERT_GT(port, 0) << sim.Output();
  {
    Client client(port);
    ASSERT_TRUE(client.Connected());
    client.Send(Request(0));
    client.Send(":VER;:GP;");
    EXPECT_EQ(client.Lines(3), "SS\r\nV01.07 ZMT-SIM\r\n00,5,3,07\r\n");
    EXPECT_FALSE(client.Negotiation().empty()) << "the client answered no negotiation";
    EXPECT_TRUE(client.WaitForClose());
  }
  // The console reconnects on its next request; the device kept its mode.
  Client again(port);
  ASSERT_TRUE(again.Connected());
  again.Send(Request(0));
  EXPECT_EQ(again.Lines(1), "SR\r\n");
  EXPECT_EQ(sim.Finish(SIGINT), 0);
  EXPECT_NE(sim.Output().find("closing the connection after 2 commands"), std::string::npos)
      << sim.Output();
}

TEST(ZmtsimProcess, APeerThatNeverReadsCostsOneFloodedAnswerNotAThousand) {
  // Each answer is some 110 KB; a thousand commands arrive in one read. Held
  // per command, the simulator stays small; answered per read, it would
  // hold over 100 MB.
  Simulator sim({"--port", "0", "--no-pty", "--flood", "10000"});
  const int port = PortOf(sim.Line("telnet server on 127.0.0.1 port "));
  ASSERT_GT(port, 0) << sim.Output();
  Client client(port);
  ASSERT_TRUE(client.Connected());
  std::string commands = Request(0);
  for (int i = 0; i < 1000; ++i) commands += ":GP;";
  client.Send(commands);
  EXPECT_FALSE(sim.Line("tcp: :GP; -> 00,5,3,07 (10000 times)").empty()) << sim.Output();
  // The loop takes the signal only between reads, so the whole read has
  // been dealt with by the time it stops.
  EXPECT_EQ(sim.Finish(SIGTERM), 0);
  if (kPeakMemoryIsMeaningful) {
    EXPECT_LT(sim.PeakKilobytes(), 32 * 1024);
  }
  EXPECT_NE(sim.Output().find("stopped by SIGTERM"), std::string::npos) << sim.Output();
}

TEST(ZmtsimProcess, ABenchServesIndependentDevicesOnePortEach) {
  Simulator sim({"--devices", "3", "--port", "0"});
  const int first = FirstPortOf(sim.Line("telnet servers on 127.0.0.1 ports "), 3);
  ASSERT_GT(first, 0) << sim.Output();
  EXPECT_FALSE(sim.Line("machine addresses 0 to 2 in port order").empty()) << sim.Output();
  EXPECT_FALSE(sim.Line("identifiers 00C0FFEE to 00C0FFF0 in port order").empty()) << sim.Output();

  std::vector<std::unique_ptr<Client>> devices;
  for (int i = 0; i < 3; ++i) {
    devices.push_back(std::make_unique<Client>(first + i));
    ASSERT_TRUE(devices.back()->Connected()) << i;
  }
  // Every device ignores the others' addresses: the requests go first, so
  // the one line that comes back is the answer to the device's own.
  for (int i = 0; i < 3; ++i) {
    for (int other = 0; other < 3; ++other) {
      if (other != i) devices[i]->Send(Request(static_cast<unsigned char>(other)));
    }
    devices[i]->Send(Request(static_cast<unsigned char>(i)));
    EXPECT_EQ(devices[i]->Lines(1), "SS\r\n") << i;
  }
  // What one is set to stays with it, and each tells its own identifier.
  devices[1]->Send(":ADR20;:SDN12345678;:CH16;:GP;:GDN;");
  EXPECT_EQ(devices[1]->Lines(5), "OK\r\nOK\r\nOK\r\n20,5,3,16\r\n12345678\r\n");
  for (const auto& [i, identifier] : {std::pair{0, "00C0FFEE"}, std::pair{2, "00C0FFF0"}}) {
    devices[i]->Send(":GP;:GDN;");
    EXPECT_EQ(devices[i]->Lines(2), "0" + std::to_string(i) + ",5,3,07\r\n" + identifier + "\r\n")
        << i;
  }
  // The device outlives its client: a new connection finds what SDN set.
  devices[1].reset();
  EXPECT_FALSE(sim.Line("device 1: client disconnected").empty()) << sim.Output();
  devices[1] = std::make_unique<Client>(first + 1);
  ASSERT_TRUE(devices[1]->Connected());
  devices[1]->Send(Request(0x20) + ":GDN;");
  EXPECT_EQ(devices[1]->Lines(2), "SR\r\n12345678\r\n");
  // A device's new address is its own: device 0 still ignores it.
  devices[0]->Send(Request(0x20) + ":NORM;");
  EXPECT_EQ(devices[0]->Lines(1), "N\r\n");

  EXPECT_EQ(sim.Finish(SIGTERM), 0);
  const std::string& out = sim.Output();
  EXPECT_NE(out.find("device 2: service request for address 1 ignored: this device has address 2"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("device 0: service request for address 32 ignored"), std::string::npos) << out;
  EXPECT_NE(out.find("device 1: address 1 -> 32"), std::string::npos) << out;
  EXPECT_EQ(sim.Errors(), "");
}

TEST(ZmtsimProcess, AClientThatStopsReadingHoldsUpOnlyItsOwnDevice) {
  // Every answer some 110 KB: the device whose client does not read is stuck
  // at its backlog long before its thousand commands are answered.
  Simulator sim({"--devices", "2", "--port", "0", "--flood", "10000"});
  const int first = FirstPortOf(sim.Line("telnet servers on 127.0.0.1 ports "), 2);
  ASSERT_GT(first, 0) << sim.Output();
  Client stalled(first);
  ASSERT_TRUE(stalled.Connected());
  std::string commands = Request(0);
  for (int i = 0; i < 1000; ++i) commands += ":GP;";
  stalled.Send(commands);
  EXPECT_FALSE(sim.Line("device 0: :GP; -> 00,5,3,07 (10000 times)").empty()) << sim.Output();

  Client other(first + 1);
  ASSERT_TRUE(other.Connected());
  other.Send(Request(1) + ":GP;");
  std::string expected = "SS\r\n";
  for (int i = 0; i < 10000; ++i) expected += "01,5,3,07\r\n";
  EXPECT_EQ(other.Lines(10001), expected);

  // The stalled device goes on where it stopped once its client reads.
  EXPECT_EQ(stalled.Lines(2).substr(0, 15), "SS\r\n00,5,3,07\r\n");
  EXPECT_EQ(sim.Finish(SIGTERM), 0);
  if (kPeakMemoryIsMeaningful) {
    EXPECT_LT(sim.PeakKilobytes(), 32 * 1024);
  }
  EXPECT_NE(sim.Output().find("stopped by SIGTERM"), std::string::npos) << sim.Output();
}

TEST(ZmtsimProcess, ABenchBeyondTheDescriptorLimitIsOneLineAndFailure) {
  // A soft limit is raised as far as the hard one allows; past that, the
  // simulator says so before it listens on anything.
  {
    Simulator sim({"--devices", "20", "--port", "0"}, "-Sn 20");
    EXPECT_FALSE(sim.Line("telnet servers on 127.0.0.1 ports ").empty()) << sim.Output();
    EXPECT_EQ(sim.Finish(SIGTERM), 0);
    EXPECT_EQ(sim.Errors(), "");
  }
  Simulator sim({"--devices", "20", "--port", "0"}, "-n 40");
  const int status = sim.Finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(sim.Output(), "");
  const std::string& errors = sim.Errors();
  EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
  EXPECT_EQ(errors.rfind("zmtsim: --devices 20 needs ", 0), 0u) << errors;
  EXPECT_NE(errors.find(" file descriptors, the limit is 40 (raise it with ulimit -n)"),
            std::string::npos)
      << errors;
}

// A socket listening on 127.0.0.1 `port` (0: one the system picks), or -1.
int ListenOn(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<std::uint16_t>(port));
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && ::listen(fd, 1) == 0) {
    return fd;
  }
  ::close(fd);
  return -1;
}

int PortOfSocket(int fd) {
  sockaddr_in at{};
  socklen_t length = sizeof at;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
  return ntohs(at.sin_port);
}

TEST(ZmtsimProcess, APortItCannotBindIsOneLineAndFailure) {
  // One device on the busy port, and a bench whose second device's is.
  for (const int devices : {1, 3}) {
    int busy = -1, port = 0;
    for (int tries = 0; tries < 20 && busy < 0; ++tries) {
      busy = ListenOn(0);
      port = PortOfSocket(busy);
      // The bench's first port must be free for the second to be the one
      // that fails.
      if (const int below = devices > 1 ? ListenOn(port - 1) : 0; below >= 0) {
        if (below > 0) ::close(below);
      } else {
        ::close(busy);
        busy = -1;
      }
    }
    ASSERT_GE(busy, 0);
    const int start = devices > 1 ? port - 1 : port;
    Simulator sim({"--port", std::to_string(start), "--devices", std::to_string(devices)});
    const int status = sim.Finish();
    ::close(busy);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(sim.Output(), "");
    const std::string& errors = sim.Errors();
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
    EXPECT_NE(errors.find("cannot listen on 127.0.0.1 port " + std::to_string(port) + ": "),
              std::string::npos)
        << errors;
  }
}

}  // namespace
