#include "graph/time_axis.h"

#include <gtest/gtest.h>

#include "support/fixed_time_zone.h"

namespace zmt {
namespace {

// 2026-12-18 00:00:00 in UTC.
constexpr std::int64_t kMidnight = 1'797'552'000'000;
constexpr std::int64_t kHour = 3'600'000;

// The labels are the operator's clock; the test fixes it, to one with an
// offset, so a tick on a round UTC time would show.
class TimeAxis : public ::testing::Test {
  test_support::FixedTimeZone zone_;
};

std::vector<std::string> Labels(const std::vector<TimeTick>& ticks) {
  std::vector<std::string> labels;
  for (const TimeTick& tick : ticks) labels.push_back(tick.label);
  return labels;
}

TEST_F(TimeAxis, TheDateShowsWhereTheViewRunsOverMoreThanOneDay) {
  // The origin an hour before local midnight (23:00 UTC is 00:00 CET).
  const std::int64_t origin = kMidnight - 2 * kHour;
  const struct {
    const char* what;
    std::int64_t from, to;
    int width;
    std::vector<std::string> labels;
  } cases[] = {
      {"a minute",
       0,
       60'000,
       660,
       {"23:00:00", "23:00:10", "23:00:20", "23:00:30", "23:00:40", "23:00:50"}},
      {"a second",
       0,
       1'000,
       660,
       {"23:00:00.000", "23:00:00.200", "23:00:00.400", "23:00:00.600", "23:00:00.800"}},
      {"two minutes across midnight",
       kHour - 60'000,
       kHour + 60'000,
       600,
       {"12-17 23:59:00", "12-17 23:59:30", "12-18 00:00:00", "12-18 00:00:30"}},
      {"two hours across midnight",
       0,
       2 * kHour,
       600,
       {"12-17 23:00", "12-17 23:30", "12-18 00:00", "12-18 00:30"}},
      {"three days", 0, 72 * kHour, 600, {"12-18 00:00", "12-19 00:00", "12-20 00:00"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Labels(TimeTicks(c.from, c.to, origin, c.width)), c.labels) << c.what;
  }
}

TEST_F(TimeAxis, TicksLieOnRoundTimesOfTheLocalClockWithinTheView) {
  // An origin of no round time: 23:00:01.234 local.
  const std::int64_t origin = kMidnight - 2 * kHour + 1'234;
  const auto ticks = TimeTicks(0, 60'000, origin, 660);
  ASSERT_EQ(ticks.size(), 6u);
  EXPECT_EQ(ticks.front(), (TimeTick{10'000 - 1'234, "23:00:10"}));
  for (const TimeTick& tick : ticks) {
    EXPECT_GE(tick.time, 0);
    EXPECT_LT(tick.time, 60'000);
    EXPECT_EQ((origin + tick.time) % 10'000, 0);
  }
  EXPECT_TRUE(TimeTicks(5, 5, origin, 660).empty());
  EXPECT_TRUE(TimeTicks(0, 60'000, origin, 0).empty());
}

}  // namespace
}  // namespace zmt
