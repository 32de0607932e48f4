#pragma once
// A script: the commands a program sends to the device one after the other,
// each with what its answer must be, and waits between them.
//
//   # comment                  a whole line, or after a blank
//   CODE [PARAM] [expect ...]  one command a line (see command_words.h,
//                              expectation.h)
//   wait MS                    0 to 86 400 000 milliseconds
//
// UTF-8 text with CR LF or LF line ends; a byte-order mark at the start is
// skipped. Whatever the input, parsing costs memory and time in proportion
// to at most kMaxScriptBytes.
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

struct CommandStep {
  PlannedCommand command;
  std::optional<Expectation> expect;
  bool operator==(const CommandStep&) const = default;
};

struct WaitStep {
  std::int64_t ms;
  bool operator==(const WaitStep&) const = default;
};

struct Step {
  int line;  // from 1
  std::variant<CommandStep, WaitStep> what;
  bool operator==(const Step&) const = default;
};

struct Script {
  std::vector<Step> steps;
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

std::variant<Script, ScriptError> ParseScript(std::string_view text);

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
