#pragma once
// The statements a plan adds to a script: named measurements, the device's
// identity, the operator's questions, and the plan's own name and rules.
// script.cpp reads commands and waits itself and hands every other line here.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "script/script.h"

namespace zmt {

// A line that sets something of the whole plan rather than adding a step.
struct Declaration {
  std::optional<std::string> name;  // plan NAME
  bool reconnect = false;           // reconnect
};

using PlanLine = std::variant<Step, Declaration, std::string>;  // the string: an error

// Nothing when the line is a command without "measure" or a wait: those
// are read as they always were. plainWords: the line's blank-separated
// words, comment removed; line: the whole line.
std::optional<PlanLine> ParsePlanLine(const std::vector<std::string_view>& plainWords,
                                      std::string_view line);

// "LOW..HIGH": two integers or decimals, the lower first.
std::variant<MeasureRule, std::string> ParseLimits(std::string_view word);

}  // namespace zmt
