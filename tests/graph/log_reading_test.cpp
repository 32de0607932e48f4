#include "graph/log_reading.h"

#include <gtest/gtest.h>

#include <optional>

namespace zmt {
namespace {

TEST(LogReading, OnlyNumbersReadFromTheDeviceAreReadings) {
  const std::pair<const char*, std::optional<LogReading>> cases[] = {
      {":ADC1;: 683", LogReading{":ADC1;", 683}},
      {":ADC0;: 0", LogReading{":ADC0;", 0}},
      {":VDD;: 3300", LogReading{":VDD;", 3300}},
      {":GDN;: 12648430", LogReading{":GDN;", 12648430}},
      {":GDN;: -1", LogReading{":GDN;", -1}},  // FFFFFFFF, as the decoder shows it
      // text answers, even all digits
      {":VER;: 01.07", std::nullopt},
      {":VER;: 10107", std::nullopt},
      {":GP;:  Gépcím:0   Átvitel: 1200   Telj.: 10 mW   Csatorna: 1 ", std::nullopt},
      // a command the catalogue does not hold, or one whose answer is no number
      {":XYZ;: 5", std::nullopt},
      {":SDNABCD;: 5", std::nullopt},
      // not the decoder's shape
      {":VDD;: ", std::nullopt},
      {":VDD;:3300", std::nullopt},
      {":VDD;: 3300 ", std::nullopt},
      {":VDD;: 33<LF>00", std::nullopt},
      {":VDD;:  3300", std::nullopt},
      {"VDD;: 3300", std::nullopt},
      {"3300", std::nullopt},
      {"", std::nullopt},
      {"A napló legrégebbi sorai törlődtek: 5", std::nullopt},
  };
  for (const auto& [line, reading] : cases) EXPECT_EQ(ParseLogReading(line), reading) << line;
}

}  // namespace
}  // namespace zmt
