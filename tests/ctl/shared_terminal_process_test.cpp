// zmtctl on a real pseudo-terminal, as the operator at a bench sees it:
// the records and the questions on one terminal, several simulated devices
// reporting while a question waits, and the answers typed on that terminal
// and echoed by it. Read from the master side, every prompt's line holds the
// prompt and the answer alone, and every record still arrives.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <string>
#include <vector>

#include "support/simulator.h"
#include "support/temp_dir.h"

using zmt::test_support::Simulator;
using zmt::test_support::TempDir;

extern char** environ;

namespace {

const std::string kAsked = " Világít a LED? (igen/nem; 300 s): ";

// zmtctl with its standard input, output and error on the slave of a
// pseudo-terminal in its default (cooked, echoing) mode; the test is the
// terminal's screen and keyboard.
class OnATerminal {
 public:
  explicit OnATerminal(const std::vector<std::string>& args) {
    char name[128] = {};
    int slave = -1;
    if (::openpty(&master_, &slave, name, nullptr, nullptr) != 0) qFatal("openpty failed");
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    // Kept open here so the terminal outlives the program: what it wrote
    // last can still be read once it has ended.
    slave_ = slave;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, name, O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own: the developer's terminal is never asked.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<char*> argv{const_cast<char*>(ZMTCTL_PATH)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, ZMTCTL_PATH, &actions, &attributes, argv.data(), environ) != 0) {
      qFatal("zmtctl did not start");
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  ~OnATerminal() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(master_);
    ::close(slave_);
  }
  OnATerminal(const OnATerminal&) = delete;
  OnATerminal& operator=(const OnATerminal&) = delete;

  // Reads what the terminal shows for up to ms, running the test's events
  // (the simulator's) meanwhile.
  void Watch(int ms) {
    QElapsedTimer clock;
    clock.start();
    do {
      QCoreApplication::processEvents();
      pollfd ready{master_, POLLIN, 0};
      if (::poll(&ready, 1, 10) > 0 && (ready.revents & POLLIN) != 0) {
        char buffer[4096];
        const ssize_t got = ::read(master_, buffer, sizeof buffer);
        if (got > 0) screen_.append(buffer, static_cast<std::size_t>(got));
      }
    } while (clock.elapsed() < ms);
  }
  void Type(const std::string& keys) {
    if (::write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
      qFatal("write");
  }
  // Whether zmtctl has ended, and then with what.
  bool Ended() {
    if (pid_ <= 0) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    pid_ = 0;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
  }
  int ExitCode() const { return exitCode_; }
  const std::string& Screen() const { return screen_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = 0;
  int exitCode_ = -1;
  std::string screen_;
};

// The text of the line that starts at `from`, without its end.
std::string LineFrom(const std::string& screen, std::size_t from) {
  const auto end = screen.find("\r\n", from);
  return screen.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

}  // namespace

class SharedTerminalProcess : public QObject {
  Q_OBJECT

 private slots:
  void recordsNeverLandOnAPromptsLine() {
    ::unsetenv("ZMT_ACCESS_CODE");
    Simulator bench({"--devices", "3"});
    TempDir dir;
    std::string devices = "link,address,label\n";
    const std::vector<std::string> labels{"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
      devices += "tcp:127.0.0.1:" + std::to_string(bench.PortOf(i)) + "," + std::to_string(i) +
                 "," + labels[static_cast<std::size_t>(i)] + "\n";
    }
    OnATerminal zmtctl({"--settings", dir.Write("zmtteszt.ini", ""), "--devices",
                        dir.Write("bench.csv", devices), "--script",
                        dir.Write("led.plan",
                                  "plan \"LED\"\nVER expect 01.07\nask yesno \"Világít a LED?\"\n"
                                  "VDD measure \"Tápfeszültség\" mV 3200..3400\n"),
                        "--history", "off"});

    // Each prompt is answered once the others have had time to report.
    std::vector<std::size_t> answered;
    QElapsedTimer clock;
    clock.start();
    while (!zmtctl.Ended() && clock.elapsed() < 60000) {
      zmtctl.Watch(50);
      const std::size_t from = answered.empty() ? 0 : answered.back();
      const auto prompt = zmtctl.Screen().find(kAsked, from);
      if (prompt == std::string::npos) continue;
      zmtctl.Watch(500);
      answered.push_back(prompt + kAsked.size());
      zmtctl.Type("igen\n");
    }
    QVERIFY2(zmtctl.Ended(), "zmtctl did not end within a minute");
    zmtctl.Watch(200);
    const std::string& screen = zmtctl.Screen();
    QCOMPARE(zmtctl.ExitCode(), 0);
    QCOMPARE(answered.size(), std::size_t{3});

    // Between each prompt and its line's end: what the terminal echoed of
    // the answer, and nothing else.
    for (const std::size_t at : answered) {
      QCOMPARE(QString::fromStdString(LineFrom(screen, at)), QStringLiteral("igen"));
    }
    // The echo ended the answer's line: no empty line below it.
    for (const std::size_t at : answered) {
      const std::size_t below = screen.find("\r\n", at) + 2;
      QVERIFY2(screen.compare(below, 2, "\r\n") != 0, screen.c_str());
    }
    for (const std::string& label : labels) {
      const std::string device = "(" + label + ")";
      for (const std::string record : {":VER;  01.07  rendben", "igen  rendben", ":VDD;", ":NORM;",
                                       "Világít a LED? igen MEGFELELT"}) {
        bool found = false;
        for (std::size_t line = 0; line < screen.size() && !found;) {
          const std::string text = LineFrom(screen, line);
          found = text.find(device) != std::string::npos && text.find(record) != std::string::npos;
          line += text.size() + 2;
        }
        QVERIFY2(found, (label + " " + record + "\n" + screen).c_str());
      }
      QVERIFY2(screen.find("Ítélet: - " + device) != std::string::npos, screen.c_str());
    }
    QVERIFY2(screen.find("Összesítés") != std::string::npos, screen.c_str());
  }
};

QTEST_GUILESS_MAIN(SharedTerminalProcess)
#include "shared_terminal_process_test.moc"
