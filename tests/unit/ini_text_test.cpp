// Line ends: a file is read as lines whichever ends it uses, and what the
// console adds ends as the file's lines do, so a file never gets mixed ends
// from us and no line of it changes.
#include "settings/ini_text.h"

#include <gtest/gtest.h>

namespace zmt {
namespace {

struct Ends {
  const char* name;
  const char* before;
  const char* after;  // once K is set to "v" and NEW added
};

void PrintTo(const Ends& e, std::ostream* os) { *os << e.name; }

class IniLineEnds : public ::testing::TestWithParam<Ends> {};

TEST_P(IniLineEnds, AreReadAndKept) {
  IniText text(GetParam().before);
  EXPECT_EQ(text.Value("S", "K"), "1");
  EXPECT_EQ(text.Value("T", "X"), "2");
  text.Set("S", "K", "v");
  text.Set("S", "NEW", "n");
  EXPECT_EQ(text.Content(), GetParam().after);
  EXPECT_EQ(IniText(text.Content()).Value("T", "X"), "2");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniLineEnds,
    ::testing::Values(
        Ends{"lf", "[S]\nK=1\n[T]\nX=2\n", "[S]\nK=v\nNEW=n\n[T]\nX=2\n"},
        Ends{"crlf", "[S]\r\nK=1\r\n[T]\r\nX=2\r\n", "[S]\r\nK=v\r\nNEW=n\r\n[T]\r\nX=2\r\n"},
        Ends{"crOnly", "[S]\rK=1\r[T]\rX=2\r", "[S]\rK=v\rNEW=n\r[T]\rX=2\r"},
        Ends{"crOnlyWithoutALastEnd", "[T]\rX=2\r[S]\rK=1", "[T]\rX=2\r[S]\rK=v\rNEW=n\r"},
        // Mixed by hand: every line keeps its own end; a new
        // line ending in CR before an empty LF line keeps that
        // line apart by ending in CR LF.
        Ends{"mixed", "[S]\rK=1\n\n[T]\r\nX=2", "[S]\rK=v\nNEW=n\r\n\n[T]\r\nX=2\r"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace zmt
