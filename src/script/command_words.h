#pragma once
// A command as a script or a command line names it: its code and, where the
// command has one, its parameter, turned into exactly the text the window
// would write for the same command and parameter.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zmt {

struct PlannedCommand {
  int row;           // in Commands
  std::string wire;  // e.g. ":CH16;"
  bool operator==(const PlannedCommand&) const = default;
};

// Why a command cannot be planned, in Hungarian, naming what is allowed.
struct PlanError {
  std::string message;
  bool operator==(const PlanError&) const = default;
};

// The code in any case ("gp", "Ch"). The parameter as the window takes it:
// a Value row any integer text, a List row the shown text exactly or its
// index in plain decimal digits (the text is tried first, so "9600" is a
// baud rate, never an index), a No row none.
std::variant<PlannedCommand, PlanError> PlanCommand(std::string_view code,
                                                    std::optional<std::string_view> parameter);

bool TakesParameter(int row);

// The row of a code in any case, or -1.
int CommandRowAnyCase(std::string_view code);

// CODE [PARAM] CODE [PARAM] ...: each code takes the next word as its
// parameter when its row has one.
std::variant<std::vector<PlannedCommand>, PlanError> PlanCommandWords(
    const std::vector<std::string>& words);

// Words a message quotes, between „ and ”.
std::string Quoted(std::string_view word);

}  // namespace zmt
