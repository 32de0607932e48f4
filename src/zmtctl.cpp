// zmtctl: the console's protocol from the command line, for scripts,
// records and many devices at once. No display needed.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include "console/command_line.h"
#include "console/end_signals.h"
#include "core/failure.h"
#include "core/version.h"
#include "ctl/bench_history.h"
#include "ctl/bench_run.h"
#include "ctl/ctl_options.h"
#include "ctl/ctl_settings.h"
#include "ctl/ctl_setup.h"
#include "ctl/ctl_texts.h"
#include "ctl/history_command.h"
#include "ctl/history_sync.h"
#include "ctl/input_file.h"
#include "ctl/junit_output.h"
#include "ctl/operator_desk.h"
#include "ctl/qt/qt_port_maker.h"
#include "ctl/qt/signal_watch.h"
#include "ctl/record_output.h"
#include "ctl/serial_ports_list.h"
#include "ctl/shared_terminal.h"
#include "ctl/stderr_presenter.h"
#include "ctl/summary_table.h"
#include "event/error_reporter.h"
#include "event/handler_guard.h"
#include "event/qt/qt_own_texts.h"
#include "event/qt/qt_scheduler.h"
#include "record/verdict_json.h"
#include "settings/ini_document.h"

namespace {

namespace texts = zmt::ctl::texts;

int UsageFailure(const std::string& message) {
  std::fprintf(stderr, "%s%s\n%s\n", texts::kProgram, message.c_str(), texts::kSeeHelp);
  return zmt::kExitUsage;
}

int Say(const std::string& text, std::FILE* stream) {
  if (std::fputs(text.c_str(), stream) == EOF || std::fflush(stream) != 0) {
    std::fprintf(stderr, "%s%s\n", texts::kProgram, texts::kOutputFailed);
    return zmt::kExitOutputFailed;
  }
  return 0;
}

std::string ExecutablePath(const char* argv0) {
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length > 0) return std::string(path, static_cast<std::size_t>(length));
  return argv0;
}

// Each link holds a descriptor; a bench of hundreds needs more than the
// usual soft limit of 1024, which the hard limit normally allows.
int JobsWithinDescriptorLimit(int jobs) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return jobs;
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ::getrlimit(RLIMIT_NOFILE, &limit);
  }
  constexpr rlim_t kReserved = 64;  // standard streams, the loop, the signal pipe
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= kReserved + static_cast<rlim_t>(jobs)) {
    return jobs;
  }
  const int lowered = limit.rlim_cur > kReserved ? static_cast<int>(limit.rlim_cur - kReserved) : 1;
  std::fprintf(stderr, "%s%s%d\n", texts::kProgram, texts::kJobsLowered, lowered);
  return lowered;
}

// The station's name when neither the options nor the settings give one.
std::string HostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

// The operator's, likewise: the account the run is made under.
std::string LoginName() {
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_name != nullptr) {
    return entry->pw_name;
  }
  const char* user = std::getenv("USER");
  return user != nullptr ? user : "";
}

std::int64_t WallClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool AsksTheOperator(const zmt::RunPlan& plan) {
  for (const zmt::RunStep& step : plan.steps) {
    if (step.action == zmt::StepAction::AssignAsk || step.action == zmt::StepAction::AskYesNo ||
        step.action == zmt::StepAction::AskValue) {
      return true;
    }
  }
  return false;
}

// Where the operator's answers come from: standard input, or the terminal
// when standard input carries the plan or the devices. The descriptor, or
// -1 and why there is none.
std::pair<int, std::string> AnswerInput(const zmt::ctl::CtlOptions& options) {
  if (options.script != "-" && options.devices != "-") return {STDIN_FILENO, ""};
  const int fd = ::open("/dev/tty", O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd >= 0) return {fd, ""};
  return {-1, texts::kAskNoTerminal + std::string(std::strerror(errno))};
}

}  // namespace

int main(int argc, char** argv) {
  // A closed standard output is a write error to report, not a signal that
  // kills the program with devices still in service mode.
  ::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  // `zmtctl history ...` reads the bench's history and parses its own options.
  if (!args.empty() && args[0] == "history") {
    zmt::ctl::HistoryCommandContext context;
    context.defaultSettingsPath = zmt::ctl::ConsoleSettingsPath(ExecutablePath(argv[0]));
    context.environment = zmt::history::HistoryEnvironment::OfProcess();
    context.nowMs = static_cast<std::int64_t>(std::time(nullptr)) * 1000;
    return zmt::ctl::RunHistoryCommand({args.begin() + 1, args.end()}, context);
  }
  const zmt::ctl::ParsedOptions parsed = zmt::ctl::ParseCtlOptions(args);
  if (std::holds_alternative<zmt::ctl::ShowHelp>(parsed))
    return Say(zmt::ctl::CtlHelpText(), stdout);
  if (std::holds_alternative<zmt::ctl::ShowVersion>(parsed)) {
    return Say(std::string("zmtctl ") + zmt::kProjectVersion + "\n", stdout);
  }
  if (const auto* error = std::get_if<zmt::ctl::UsageError>(&parsed)) {
    return UsageFailure(error->message);
  }
  const auto& options = std::get<zmt::ctl::CtlOptions>(parsed);
  if (options.listPorts) return Say(zmt::ctl::SerialPortsListText(), stdout);

  // The settings file: the one named, or the console's own. A file named
  // on the command line must be there; the console's may be missing.
  const std::string settingsPath =
      options.settings ? *options.settings : zmt::ctl::ConsoleSettingsPath(ExecutablePath(argv[0]));
  const zmt::IniDocument settings(settingsPath);
  if (const auto& failure = settings.ReadFailure()) {
    return UsageFailure(texts::kSettingsUnreadable + settingsPath + ": " +
                        zmt::ctl::DescribeReadFailure(*failure));
  }
  if (options.settings && !settings.Exists()) {
    return UsageFailure(
        texts::kSettingsUnreadable + settingsPath + ": " +
        zmt::ctl::DescribeReadFailure(zmt::Failure{zmt::FailureKind::NotFound, ""}));
  }

  // The factory's server, if one is named: a URI that cannot be read is
  // said before any device is touched.
  auto chosenServer =
      zmt::ctl::ChooseHistoryServer(options.history, zmt::ctl::SettingsHistoryServer(settings));
  if (const auto* error = std::get_if<zmt::ctl::UsageError>(&chosenServer)) {
    return UsageFailure(error->message);
  }
  const std::optional<std::string> historyServer =
      std::get<std::optional<std::string>>(chosenServer);

  zmt::ctl::SetupInputs inputs;
  inputs.options = &options;
  inputs.defaults = zmt::ctl::ReadSettingsDefaults(settings);
  inputs.accessCodeEnvironment = std::getenv("ZMT_ACCESS_CODE");
  inputs.readFile = zmt::ctl::ReadInputFile;
  inputs.hostName = HostName();
  inputs.loginName = LoginName();
  auto made = zmt::ctl::MakeSetup(inputs);
  if (const auto* error = std::get_if<zmt::ctl::UsageError>(&made))
    return UsageFailure(error->message);
  zmt::ctl::RunSetup setup = std::get<zmt::ctl::RunSetup>(std::move(made));
  const int jobs = JobsWithinDescriptorLimit(options.jobs);

  int status = 0;
  bool outputFailed = false;
  bool junitFailed = false;
  bool historyFailed = false;
  {
    // Qt's glib dispatcher writes its wakeup eventfd at every posted event,
    // two or three times a command exchange; the plain poll() one wakes
    // once per wait. bench/zmtctl_bench: about a tenth less time per
    // exchange and CPU per device. One left set by the caller stands.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    // The system's reasons in Hungarian, as the window gives them.
    const zmt::QtOwnTexts qtOwnTexts;
    zmt::QtScheduler scheduler;
    zmt::ctl::StderrPresenter presenter;
    zmt::ErrorReporter reporter(scheduler, presenter);
    zmt::HandlerGuard guard(reporter);
    QElapsedTimer clock;
    clock.start();
    const auto now = [&clock] { return static_cast<std::int64_t>(clock.elapsed()); };

    // The records and the prompts may share one terminal.
    zmt::ctl::SharedTerminal terminal(
        stdout, zmt::ctl::SharedTerminal::SameTerminal(STDOUT_FILENO, STDERR_FILENO));
    // Only a plan that asks reads the operator's input.
    std::optional<zmt::ctl::OperatorDesk> desk;
    if (AsksTheOperator(setup.plan)) {
      const auto [input, failure] = AnswerInput(options);
      desk.emplace(scheduler, now, input, stderr, failure);
      desk->HoldWhileAsking(terminal);
      setup.plan.questions = &*desk;
    }

    const bool longRun = setup.devices.size() > 1;
    bool benchStarted = true;
    zmt::ctl::RecordOutput output(stdout, stderr, options.form, longRun, &terminal);
    zmt::ctl::BenchRun bench(
        setup.devices, setup.plan, jobs, scheduler, now,
        zmt::ctl::QtPortMaker(guard, setup.plan.reconnect),
        [&](const zmt::Record& record) {
          output.Write(record);
          // Nobody reads the records any more (a closed pipe, a full disk):
          // the devices leave service mode and the run ends, rather than
          // going on unrecorded.
          if (output.Failed() && benchStarted) {
            benchStarted = false;
            scheduler.Post([&bench] { bench.Interrupt(); });
          }
        },
        [&](int worst) {
          status = worst;
          QCoreApplication::exit(worst);
        });
    std::optional<zmt::ctl::JunitOutput> junit;
    if (options.junit) junit.emplace(*options.junit);
    // The bench's history: each device's verdict as the device ends.
    zmt::ctl::BenchHistory history(
        zmt::history::HistoryPath(zmt::ctl::HistoryFileOption(options.history),
                                  inputs.defaults.historyPath,
                                  zmt::history::HistoryEnvironment::OfProcess()),
        stderr);
    bench.OnVerdict(setup.stamp, WallClockMs, [&](const zmt::DeviceVerdict& verdict) {
      history.Store(verdict);
      if (junit) junit->Add(verdict);
      // After the device's records: the JSON form's own document, the
      // readable form's one line; CSV rows are records only.
      if (options.form == zmt::ctl::RecordForm::Json) {
        output.WriteLine(zmt::VerdictJsonLine(verdict));
      } else if (options.form == zmt::ctl::RecordForm::Text) {
        output.WriteLine(zmt::ctl::VerdictLine(verdict));
      }
    });
    // The progress line follows the devices as they finish, whether or not
    // records are coming.
    QTimer progress;
    QObject::connect(&progress, &QTimer::timeout, [&] {
      std::size_t failed = 0;
      for (const auto& s : bench.Summaries()) failed += s.failed > 0;
      output.Progress(bench.Done(), bench.Count(), failed, now());
    });
    // Its redraw would wipe out a question the operator is answering.
    if (longRun && !desk) progress.start(200);
    zmt::ctl::SignalWatch signalWatch([&bench] { bench.Interrupt(); });
    scheduler.Post([&bench] { bench.Start(); });
    app.exec();
    output.EndProgress();
    if (setup.bench) {
      // The summary goes with the records when they are for reading, and to
      // standard error when standard output is for a machine.
      const auto lines = zmt::ctl::SummaryTable(bench.Summaries());
      for (const std::string& line : lines) {
        if (options.form == zmt::ctl::RecordForm::Text) {
          output.WriteLine(line);
        } else {
          std::fprintf(stderr, "%s\n", line.c_str());
        }
      }
    }
    outputFailed = output.Failed();
    // Interrupted runs too: SIGINT and SIGTERM end the loop, not the process.
    if (junit) {
      if (const auto error = junit->Save()) {
        std::fprintf(stderr, "%s%s\n", texts::kProgram, error->c_str());
        junitFailed = true;
      }
    }
    history.Finish();
    historyFailed = history.Failed();
    // What waits goes to the factory's server now; one that cannot be
    // reached leaves it waiting for the next run or `history --sync`, and
    // the devices' verdicts stand either way.
    // Ctrl-C, here or during the run, ends the delivery too: the operator
    // who asked to stop is not held until the server has everything.
    if (historyServer && history.Outbox()) {
      zmt::history::ServerLimits limits;
      limits.stopped = [] { return zmt::end_signals::Received() != 0; };
      zmt::ctl::SyncHistory(*history.Outbox(), *historyServer, stderr, limits);
    }
  }
  if (const int signal = zmt::end_signals::Received()) zmt::end_signals::EndBy(signal);
  if (outputFailed) {
    std::fprintf(stderr, "%s%s%s\n", texts::kProgram, texts::kOutputFailed,
                 texts::kOutputFailedWhatNow);
    return zmt::kExitOutputFailed;
  }
  if (junitFailed) return zmt::kExitOutputFailed;
  // The devices' verdicts are in the records and the summary; the code says
  // that the history lacks some of them.
  if (historyFailed) return zmt::ctl::kExitHistoryFailed;
  return status;
}
