// What a box writes to standard error: one line whatever its text holds.
#include "console/report_line.h"

#include <gtest/gtest.h>

namespace zmt {
namespace {

TEST(ReportLine, FoldsEveryBoxIntoOneLine) {
  struct Case {
    const char* text;
    const char* line;
  } cases[] = {
      {"Hibás szám!", "zmtteszt: Error: Hibás szám!\n"},
      {"first\nsecond", "zmtteszt: Error: first | second\n"},
      {"a\r\n\r\n  b  \r c\n\n", "zmtteszt: Error: a | b | c\n"},
      {"\nintro:\n\nreason", "zmtteszt: Error: intro: | reason\n"},
      // A terminal is not steered by what a text carries.
      {"x\x1b[2Jy\tz\x7f", "zmtteszt: Error: x [2Jy z\n"},
      // C1 as a device's bytes 0x81 0x83 0x88 0x90 0x98 read in Windows-1250
      // (U+0090 is DCS), and a byte that is no UTF-8; letters stay.
      {"'$\xC2\x81\xC2\x83\xC2\x88\xC2\x90\xC2\x98\xC5\x91' is not",
       "zmtteszt: Error: '$     \xC5\x91' is not\n"},
      {"a\x90"
       "b",
       "zmtteszt: Error: a\xEF\xBF\xBD"
       "b\n"},
      {"", "zmtteszt: Error:\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReportLine("Error", c.text), c.line) << c.text;
}

}  // namespace
}  // namespace zmt
