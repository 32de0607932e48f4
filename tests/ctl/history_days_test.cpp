// The days `zmtctl history --since/--until` takes, in Budapest's time, on a
// Thursday morning.
#include "ctl/history_days.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace zmt::ctl {
namespace {

// Pins the zone, because the expected values are midnights in local time and the two clock changes
// are Budapest's.
class HistoryDays : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TZ", "Europe/Budapest", 1);
    ::tzset();
  }
  void TearDown() override {
    ::unsetenv("TZ");
    ::tzset();
  }
  static constexpr std::int64_t kThursdayMorning = 1797498000000;  // 2026-12-17 10:00
};

TEST_F(HistoryDays, EachWordNamesTheLatestSuchDayAtLocalMidnight) {
  struct Case {
    const char* word;
    std::optional<std::int64_t> start;
  };
  // Thursday is today itself, not a week ago, while Friday goes back six days to the 11th. English
  // and Hungarian words both work. Refused are a date that does not exist, a month without its
  // zero, trailing characters, a coming day and a date before 1970.
  const Case cases[] = {
      {"today", 1797462000000},      {"ma", 1797462000000},
      {"Yesterday", 1797375600000},  {"tegnap", 1797375600000},
      {"monday", 1797202800000},     {"hétfő", 1797202800000},
      {"thursday", 1797462000000},   {"friday", 1796943600000},
      {"vasárnap", 1797116400000},   {"2026-02-28", 1772233200000},
      {"2026-03-29", 1774738800000}, {"2026-02-30", std::nullopt},
      {"2026-2-28", std::nullopt},   {"2026-02-2x", std::nullopt},
      {"holnap", std::nullopt},      {"", std::nullopt},
      {"mondayy", std::nullopt},     {"1969-12-31", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(DayStartMs(c.word, kThursdayMorning), c.start) << c.word;
}

TEST_F(HistoryDays, TheNextDayStartsAtMidnightWhenTheClockMoves) {
  // 23 hours in spring, 25 in autumn.
  EXPECT_EQ(NextDayStartMs(1774738800000), 1774821600000);
  // The difference is 90000000 ms, 25 hours. Adding a fixed 24 would land at 23:00 on the same
  // day.
  EXPECT_EQ(NextDayStartMs(1792879200000), 1792969200000);
  EXPECT_EQ(NextDayStartMs(1797375600000), 1797462000000);
}

}  // namespace
}  // namespace zmt::ctl
