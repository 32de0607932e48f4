#pragma once
// Which answers are readings: the answer 683 to ":ADC1;" is the reading 683
// of the series ":ADC1;". Only commands whose answer is a number read from
// the device that changes over time (HEX in the catalogue: ADC n, VDD)
// give readings; a version ("01.07") or a parameter record is text, even
// where it happens to be digits only, and the identifier (GDN) names the
// device rather than measuring it. The number comes from the decoder, never
// from the text the window shows.
#include <cstdint>
#include <optional>
#include <string>

namespace zmt {

struct Reading;

struct SeriesReading {
  std::string series;  // the command as sent, e.g. ":ADC1;"
  std::int64_t value = 0;
  // As the operator knows the command: its caption in the command list and
  // the parameter sent with it ("ADC lekérdezés 1"); empty names the series
  // by the command as sent.
  std::string caption;
  std::string unit;  // empty where the catalogue knows none
  int row = -1;      // the catalogue row, with the parameter: what a plan names
  std::optional<std::int64_t> parameter;
  friend bool operator==(const SeriesReading&, const SeriesReading&) = default;
};

std::optional<SeriesReading> SeriesReadingOf(const Reading& reading);

}  // namespace zmt
