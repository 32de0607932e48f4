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
  reading.value = value;
  reading.refused = refused;
  return reading;
}

TEST(SeriesReading, OnlyNumbersReadFromTheDeviceAreReadings) {
  const std::pair<Reading, std::optional<SeriesReading>> cases[] = {
      {Answer("ADC", ":ADC1;", 683), SeriesReading{":ADC1;", 683}},
      {Answer("ADC", ":ADC0;", 0), SeriesReading{":ADC0;", 0}},
      {Answer("VDD", ":VDD;", 3300), SeriesReading{":VDD;", 3300}},
      {Answer("GDN", ":GDN;", 12648430), SeriesReading{":GDN;", 12648430}},
      {Answer("GDN", ":GDN;", -1), SeriesReading{":GDN;", -1}},  // FFFFFFFF, as the field shows it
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
