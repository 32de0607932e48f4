// The log's limit, on the headless log: past it the oldest lines go, the
// newest stay in order, and the first line says so, once.
#include "console/log_limit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/headless/headless_controls.h"

namespace zmt {
namespace {

std::string Line(int i) { return ":VDD;: " + std::to_string(i); }

struct LimitCase {
  const char* name;
  LogLimit limit;
  int lines;           // appended, numbered from 0
  std::size_t length;  // each line padded to at least this many characters
  bool trimmed;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class LogLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LogLimits, KeepTheNewestLinesAndSayOnceThatOlderOnesWent) {
  const LimitCase& c = GetParam();
  headless::HMemo memo("", c.limit);
  memo.Clear();
  for (int i = 0; i < c.lines; ++i) {
    std::string line = Line(i);
    line.resize(std::max(line.size(), c.length), '.');
    memo.AppendLine(line);
  }
  const auto lines = memo.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front() == c.limit.Notice(), c.trimmed);
  const std::size_t kept = lines.size() - (c.trimmed ? 1 : 0);
  EXPECT_EQ(kept == static_cast<std::size_t>(c.lines), !c.trimmed);
  // The newest lines, in order, up to the last one appended.
  for (std::size_t k = 0; k < kept; ++k) {
    const std::string& line = lines[lines.size() - 1 - k];
    EXPECT_EQ(line.substr(0, Line(c.lines - 1 - static_cast<int>(k)).size()),
              Line(c.lines - 1 - static_cast<int>(k)));
  }
  std::size_t characters = 0;
  for (const auto& line : lines) characters += line.size();
  EXPECT_LE(lines.size(), c.limit.lines);
  EXPECT_LE(characters, c.limit.characters);
  // Not emptied: at least half of what the limit keeps.
  const std::size_t perLine = std::max<std::size_t>(c.length, Line(c.lines).size());
  if (c.trimmed) {
    EXPECT_GE(kept, std::min(c.limit.KeptLines(), c.limit.KeptCharacters() / perLine) / 2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LogLimits,
    ::testing::Values(LimitCase{"atTheLineLimit", {64, 1 << 20}, 64, 0, false},
                      LimitCase{"oneLinePast", {64, 1 << 20}, 65, 0, true},
                      LimitCase{"manyTimesPast", {64, 1 << 20}, 10'000, 0, true},
                      LimitCase{"atTheCharacterLimit", {1000, 100 * 64}, 64, 100, false},
                      LimitCase{"pastTheCharacterLimit", {1000, 100 * 64}, 5'000, 100, true}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(LogLimit, TheNoticeGroupsThousandsAndAnEmptiedLogStartsWithoutIt) {
  EXPECT_NE(LogLimit{}.Notice().find("500 000 sort"), std::string::npos) << LogLimit{}.Notice();
  headless::HMemo memo("", {8, 1 << 20});
  for (int i = 0; i < 20; ++i) memo.AppendLine(Line(i));
  memo.Clear();
  memo.AppendLine(Line(0));
  EXPECT_EQ(memo.Lines(), std::vector<std::string>{Line(0)});
}

}  // namespace
}  // namespace zmt
