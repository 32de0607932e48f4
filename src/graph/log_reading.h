#pragma once
// Which log lines are readings: ":ADC1;: 683" is the reading 683 of the
// series ":ADC1;". Only commands whose answer is a number read from the
// device (HEX in the catalogue: ADC n, VDD, GDN) give readings; a version
// ("01.07") or a parameter record is text, even where it happens to be
// digits only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zmt {

struct LogReading {
  std::string series;  // the command as sent, e.g. ":ADC1;"
  std::int64_t value = 0;
  friend bool operator==(const LogReading&, const LogReading&) = default;
};

std::optional<LogReading> ParseLogReading(std::string_view logLine);

}  // namespace zmt
