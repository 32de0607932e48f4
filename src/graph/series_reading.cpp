#include "graph/series_reading.h"

#include <string_view>

#include "protocol/catalogue.h"
#include "protocol/reading.h"

namespace zmt {

std::optional<SeriesReading> SeriesReadingOf(const Reading& reading) {
  if (reading.refused || !reading.value || reading.command.empty()) return std::nullopt;
  if (reading.row < 0 || reading.row >= kCommandCount) return std::nullopt;
  if (Commands[static_cast<std::size_t>(reading.row)].answerFormat != AnswerFormat::Hex) {
    return std::nullopt;
  }
  return SeriesReading{reading.command, *reading.value};
}

}  // namespace zmt
