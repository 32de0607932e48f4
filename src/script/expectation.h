#pragma once
// What a script expects of the answer to a command, written after it as
// "expect ...", and the check of an answer against it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/console_state.h"
#include "script/command_words.h"

namespace zmt {

struct Expectation {
  enum class Kind {
    Ok,       // an answer that is no refusal and decodes
    Refused,  // the answer "*"
    Range,    // low..high inclusive, on the decoded number (HEX answers)
    Text,     // the decoded text exactly
    Fields    // the parameter record's named fields (GP)
  };
  Kind kind;
  std::int64_t low = 0, high = 0;
  std::string text;
  // Keys address, baud, power, channel, in the order written.
  std::vector<std::pair<std::string, std::string>> fields;
  std::string written;  // as the script has it, for records
  bool operator==(const Expectation&) const = default;
};

// The words after "expect", for the command of this row.
std::variant<Expectation, PlanError> ParseExpectation(int row, std::string_view words);

// Nothing when the answer meets the expectation; otherwise a Hungarian
// sentence with what was expected and what came. line: the raw answer line,
// nothing when no answer came.
std::optional<std::string> Mismatch(const Expectation& e, int row,
                                    std::optional<std::string_view> line,
                                    const ParamKindList& kinds);

}  // namespace zmt
