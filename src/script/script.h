#pragma once
// A script: the commands a program sends to the device one after the other,
// each with what its answer must be, and waits between them.
//
//   # comment                  a whole line, or after a blank
//   CODE [PARAM] [expect ...]  one command a line (see command_words.h,
//                              expectation.h)
//   CODE [PARAM] measure NAME UNIT LOW..HIGH
//                              a numeric answer, named and held to limits
//   wait MS                    0 to 86 400 000 milliseconds
//   plan NAME                  the plan's name: once, before the first step
//   reconnect                  a lost link is opened again: before the first step
//   identify                   reads GDN: the device's identifier from then on
//   assign counter PATH        the next identifier from a shared counter file,
//                              written with SDN and read back with GDN
//   assign ask "TEXT" [timeout S]
//                              the identifier the operator types or scans
//   ask yesno "TEXT" [timeout S]
//   ask value NAME UNIT LOW..HIGH "TEXT" [timeout S]
//                              the operator's answer, held like a reading
//
// NAME, PATH and TEXT are one word, or between double quotes with blanks
// in them; limits are integers or decimals with "." or ",".
//
// Text as an editor writes it (core/user_file_text): UTF-8, a byte-order
// mark at the start skipped, or Windows-1250; lines end in LF, CR LF or CR
// alone. The limits count the bytes as written. Whatever the input,
// parsing costs memory and time in proportion to at most kMaxScriptBytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "script/command_words.h"
#include "script/expectation.h"

namespace zmt {

// A value held against limits, as the plan names it.
struct MeasureRule {
  std::string name;
  std::string unit;  // one of kUnits
  double low = 0;
  double high = 0;
  std::string written;  // the limits as the plan has them: "3000..3600"
  bool operator==(const MeasureRule&) const = default;
};

struct CommandStep {
  PlannedCommand command;
  std::optional<Expectation> expect;
  std::optional<MeasureRule> measure;  // never with expect
  bool operator==(const CommandStep&) const = default;
};

// Reads the device's identifier (GDN).
struct IdentifyStep {
  bool operator==(const IdentifyStep&) const = default;
};

// Gives the device an identifier (SDN) and reads it back (GDN).
struct AssignStep {
  enum class Source { Counter, Operator };
  Source source = Source::Counter;
  std::string path;            // Counter: the counter file
  std::string question;        // Operator: what the prompt asks
  std::int64_t timeoutMs = 0;  // Operator
  bool operator==(const AssignStep&) const = default;
};

// A question for the operator, recorded like a measurement.
struct AskStep {
  enum class Kind { YesNo, Value };
  Kind kind = Kind::YesNo;
  std::string question;
  MeasureRule measure;  // Value: the name, unit and limits; YesNo: the question as its name
  std::int64_t timeoutMs = 0;
  bool operator==(const AskStep&) const = default;
};

struct WaitStep {
  std::int64_t ms;
  bool operator==(const WaitStep&) const = default;
};

struct Step {
  int line;  // from 1
  std::variant<CommandStep, WaitStep, IdentifyStep, AssignStep, AskStep> what;
  bool operator==(const Step&) const = default;
};

struct Script {
  std::vector<Step> steps;
  std::string name;        // "plan NAME"; empty when the plan has none
  bool reconnect = false;  // "reconnect"
  bool operator==(const Script&) const = default;
};

struct ScriptError {
  int line;  // 0: the script as a whole
  std::string message;
  bool operator==(const ScriptError&) const = default;
};

inline constexpr std::size_t kMaxScriptBytes = 1 << 20;
inline constexpr std::size_t kMaxScriptLineBytes = 1024;  // without the line end
inline constexpr std::size_t kMaxScriptSteps = 10000;
inline constexpr std::int64_t kMaxWaitMs = 86'400'000;  // a day
inline constexpr std::int64_t kDefaultQuestionSeconds = 300;
inline constexpr std::int64_t kMaxQuestionSeconds = 3600;
// The units a measurement may be given in.
inline constexpr const char* kUnits[] = {"mV",  "V",   "mA",     "A",  "dBm", "dB", "Hz",
                                         "kHz", "MHz", "counts", "°C", "%",   "s",  "ms"};

std::variant<Script, ScriptError> ParseScript(std::string_view bytes);

// As the operator reads it: "3. sor: ..." (the message alone for line 0).
std::string ErrorText(const ScriptError& error);

// A script arriving in pieces (a file, a pipe). Holds at most one byte past
// kMaxScriptBytes, which is enough to refuse it, so the result is the same
// however the input is split.
class ScriptText {
 public:
  // False once the text is over kMaxScriptBytes; reading can stop there.
  bool Add(std::string_view chunk);
  std::variant<Script, ScriptError> Parse() const { return ParseScript(text_); }

 private:
  std::string text_;
};

// Reads to the end (or past the limit) and parses. A failed read is an
// error of the whole script, with the system's reason.
std::variant<Script, ScriptError> ReadScript(int fd);
std::variant<Script, ScriptError> ReadScriptFile(const std::string& path);

}  // namespace zmt
