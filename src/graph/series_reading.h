#pragma once
// Which answers are readings: the answer 683 to ":ADC1;" is the reading 683
// of the series ":ADC1;". Only commands whose answer is a number read from
// the device (HEX in the catalogue: ADC n, VDD, GDN) give readings; a
// version ("01.07") or a parameter record is text, even where it happens
// to be digits only. The number comes from the decoder, never from the
// text the window shows.
#include <cstdint>
#include <optional>
#include <string>

namespace zmt {

struct Reading;

struct SeriesReading {
  std::string series;  // the command as sent, e.g. ":ADC1;"
  std::int64_t value = 0;
  friend bool operator==(const SeriesReading&, const SeriesReading&) = default;
};

std::optional<SeriesReading> SeriesReadingOf(const Reading& reading);

}  // namespace zmt
