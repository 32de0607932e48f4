#include "graph/series_reading.h"

#include <gtest/gtest.h>

#include <optional>

#include "protocol/catalogue.h"
#include "protocol/reading.h"

namespace zmt {
namespace {

Reading Answer(const char* code, const char* command, std::optional<std::int32_t> value,
               bool refused = false) {
  Reading reading;
  reading.row = CommandRow(code);
  reading.command = command;
  reading.parameter = ParameterSent(reading.row, command);
  reading.value = value;
  reading.refused = refused;
  return reading;
}

TEST(SeriesReading, OnlyNumbersThatChangeOverTimeAreReadings) {
  const int adc = CommandRow("ADC");
  const int vdd = CommandRow("VDD");
  const std::pair<Reading, std::optional<SeriesReading>> cases[] = {
      {Answer("ADC", ":ADC1;", 683),
       SeriesReading{":ADC1;", 683, "ADC lekérdezés 1", "counts", adc, 1}},
      {Answer("ADC", ":ADC0;", 0),
       SeriesReading{":ADC0;", 0, "ADC lekérdezés 0", "counts", adc, 0}},
      // typed with a leading zero: the same channel, by number
      {Answer("ADC", ":ADC03;", 9),
       SeriesReading{":ADC03;", 9, "ADC lekérdezés 3", "counts", adc, 3}},
      {Answer("VDD", ":VDD;", 3300),
       SeriesReading{":VDD;", 3300, "Tápfeszültség lekérdezés", "mV", vdd, std::nullopt}},
      // the identifier names the device; it is no reading, however it reads
      {Answer("GDN", ":GDN;", 12648430), std::nullopt},
      {Answer("GDN", ":GDN;", -1), std::nullopt},
      // text answers, even all digits; a confirmation
      {Answer("VER", ":VER;", std::nullopt), std::nullopt},
      {Answer("VER", ":VER;", 10107), std::nullopt},
      {Answer("GP", ":GP;", std::nullopt), std::nullopt},
      {Answer("SDN", ":SDNABCD;", 5), std::nullopt},
      // a refusal, a command the catalogue does not hold, no command written
      {Answer("ADC", ":ADC4;", std::nullopt, true), std::nullopt},
      {Answer("XYZ", ":XYZ;", 5), std::nullopt},
      {Answer("VDD", "", 3300), std::nullopt},
  };
  for (const auto& [reading, series] : cases) {
    EXPECT_EQ(SeriesReadingOf(reading), series) << reading.command;
  }
}

}  // namespace
}  // namespace zmt
