#pragma once
// zmtctl's command line, GNU style: long options with "--name VALUE" or
// "--name=VALUE", "-j N" or "-jN", "--" ends the options; every other word
// is a command or its parameter, in the catalogue's words.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zmt::ctl {

enum class RecordForm { Text, Json, Csv };

struct CtlOptions {
  std::optional<std::string> tcp;     // HOST[:PORT]
  std::optional<std::string> serial;  // PATH or COMn
  std::optional<std::string> baud;
  std::optional<std::string> address;
  std::optional<std::string> settings;
  bool listPorts = false;
  std::optional<std::string> script;  // a path, or "-" for standard input
  int repeat = 1;
  std::int64_t everyMs = 0;
  std::int64_t answerTimeoutMs = 2000;
  bool stopOnFail = false;
  bool stay = false;
  bool reconnect = false;  // a lost link is opened again when the device returns
  std::optional<std::string> devices;
  int jobs = 16;
  RecordForm form = RecordForm::Text;
  std::optional<std::string> junit;  // the JUnit XML report's path
  // Who and where, as every verdict names them; the settings file's
  // [STATION] section, then the host and the login name, when not given.
  std::optional<std::string> station;
  std::optional<std::string> operatorName;
  std::optional<std::string> history;  // the history's file, or "off"
  std::vector<std::string> words;      // commands from the command line
};

struct ShowHelp {};
struct ShowVersion {};
struct UsageError {
  std::string message;  // the operator's Hungarian, one or more lines
};

using ParsedOptions = std::variant<CtlOptions, ShowHelp, ShowVersion, UsageError>;

// Limits that keep a mistyped number from meaning "forever".
inline constexpr int kMaxRepeat = 1'000'000;
inline constexpr std::int64_t kMaxEveryMs = 86'400'000;
inline constexpr std::int64_t kMaxAnswerTimeoutMs = 600'000;
inline constexpr int kMaxJobs = 1024;

ParsedOptions ParseCtlOptions(const std::vector<std::string>& args);

std::string CtlHelpText();

}  // namespace zmt::ctl
