#include "graph/log_reading.h"

#include "core/integer_text.h"
#include "protocol/catalogue.h"

namespace zmt {
namespace {

bool IsUpper(char ch) { return ch >= 'A' && ch <= 'Z'; }

// The command text is ":" code parameter ";", and a hexadecimal parameter may
// begin with letters too (":SDNABCD;"), so the code is the longest run of
// capitals at the start that the catalogue knows.
int RowOfCommandText(std::string_view command) {
  if (command.size() < 3 || command.front() != ':' || command.back() != ';') return -1;
  std::size_t letters = 1;
  while (letters < command.size() && IsUpper(command[letters])) ++letters;
  for (std::size_t end = letters; end > 1; --end) {
    const int row = CommandRow(command.substr(1, end - 1));
    if (row >= 0) return row;
  }
  return -1;
}

}  // namespace

std::optional<LogReading> ParseLogReading(std::string_view logLine) {
  const std::size_t gap = logLine.find(": ");
  if (gap == std::string_view::npos) return std::nullopt;
  const std::string_view command = logLine.substr(0, gap);
  const int row = RowOfCommandText(command);
  if (row < 0) return std::nullopt;
  if (std::string_view(Commands.at(static_cast<std::size_t>(row)).answerFormat) != "HEX") {
    return std::nullopt;
  }
  const auto value = TryReadDecimal(logLine.substr(gap + 2));
  if (!value) return std::nullopt;
  return LogReading{std::string(command), *value};
}

}  // namespace zmt
