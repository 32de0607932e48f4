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
      {"", "zmtteszt: Error:\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReportLine("Error", c.text), c.line) << c.text;
}

}  // namespace
}  // namespace zmt
