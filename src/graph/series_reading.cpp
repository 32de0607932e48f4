#include "graph/series_reading.h"

#include <string_view>

#include "core/integer_text.h"
#include "protocol/catalogue.h"
#include "protocol/reading.h"

namespace zmt {
namespace {

// The parameter as the operator picked or typed it: a list's choice by its
// text, a typed value as a number.
std::string ParameterText(const Command& command, std::int64_t parameter) {
  if (command.paramKind == ParameterKind::List) {
    if (parameter >= 0 && static_cast<std::size_t>(parameter) < command.choices.size()) {
      return command.choices[static_cast<std::size_t>(parameter)];
    }
  }
  return DecimalText64(parameter);
}

}  // namespace

std::optional<SeriesReading> SeriesReadingOf(const Reading& reading) {
  if (reading.refused || !reading.value || reading.command.empty()) return std::nullopt;
  if (reading.row < 0 || reading.row >= kCommandCount) return std::nullopt;
  const Command& command = Commands[static_cast<std::size_t>(reading.row)];
  if (command.answerFormat != AnswerFormat::Hex) return std::nullopt;
  if (IdentifierOf(reading)) return std::nullopt;
  SeriesReading series{reading.command,    *reading.value, command.caption,
                       command.answerUnit, reading.row,    reading.parameter};
  if (reading.parameter) series.caption += " " + ParameterText(command, *reading.parameter);
  return series;
}

}  // namespace zmt
