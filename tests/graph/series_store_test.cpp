#include "graph/series_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace zmt {
namespace {

// What a view's columns must hold, read point by point.
std::vector<ColumnSummary> BruteForce(const std::deque<GraphPoint>& points, std::int64_t from,
                                      std::int64_t to, int columns) {
  std::vector<ColumnSummary> result(static_cast<std::size_t>(columns));
  for (const GraphPoint& p : points) {
    if (p.time < from || p.time >= to) continue;
    auto& c = result[static_cast<std::size_t>((p.time - from) * columns / (to - from))];
    if (!c.any) {
      c = {true, p.value, p.value, p.value, p.value};
    } else {
      c.last = p.value;
      c.min = std::min(c.min, p.value);
      c.max = std::max(c.max, p.value);
    }
  }
  return result;
}

// Two series over ten minutes, with gaps, bursts in one millisecond and
// values both sides of zero.
SeriesStore SmallStore() {
  SeriesStore store;
  std::mt19937 random(7);
  std::int64_t time = 0;
  for (int i = 0; i < 6000; ++i) {
    time += std::uniform_int_distribution<int>(0, 9)(random) == 0
                ? 0
                : std::uniform_int_distribution<int>(1, 200)(random);
    if (i == 3000) time += 40'000;  // the device silent for 40 s
    store.Add(i % 3 ? ":ADC1;" : ":VDD;", time,
              std::uniform_int_distribution<std::int64_t>(-5000, 5000)(random));
  }
  return store;
}

TEST(SeriesStore, ColumnsMatchTheirPointsAtEveryResolution) {
  const SeriesStore store = SmallStore();
  ASSERT_EQ(store.SeriesCount(), 2u);
  struct View {
    std::int64_t from;
    std::int64_t width;  // of a column, ms
    int columns;
  };
  // Point by point (columns narrower than a second, even unaligned), then
  // from the summaries, where columns start on their buckets.
  const View views[] = {{0, 50, 200},          {12'345, 333, 97}, {-2000, 700, 12},
                        {0, 1024, 300},        {4096, 4096, 100}, {0, 32'768, 20},
                        {-65'536, 65'536, 16}, {0, 1 << 20, 3}};
  for (std::size_t s = 0; s < store.SeriesCount(); ++s) {
    for (const View& v : views) {
      const std::int64_t to = v.from + v.width * v.columns;
      EXPECT_EQ(store.Columns(s, v.from, to, v.columns),
                BruteForce(store.Points(s), v.from, to, v.columns))
          << store.Name(s) << " from " << v.from << " width " << v.width;
    }
  }
}

TEST(SeriesStore, AViewOfDaysVisitsBucketsInProportionToItsWidth) {
  SeriesStore store;
  constexpr std::int64_t kDay = 86'400'000;
  for (std::int64_t t = 0; t < 3 * kDay; t += 100) store.Add(":VDD;", t, t % 977);
  for (const int columns : {100, 1000, 4000}) {
    for (const std::int64_t span : {kDay / 24, kDay, 3 * kDay}) {
      std::size_t visited = 0;
      const auto result = store.Columns(0, 3 * kDay - span, 3 * kDay, columns, &visited);
      // Below a second a column, the points themselves are read.
      const std::size_t bound = span / columns < 1024
                                    ? std::size_t{SeriesStore::kMaxPointsPerColumn} * columns
                                    : 2u * columns + 2;
      EXPECT_LE(visited, bound) << columns << " columns, span " << span;
      EXPECT_TRUE(std::all_of(result.begin(), result.end(), [](auto& c) { return c.any; }));
    }
  }
}

TEST(SeriesStore, ABurstInANarrowViewIsReadFromItsSummary) {
  SeriesStore store;
  for (int i = 0; i < 100'000; ++i) store.Add(":ADC1;", 5000, i % 1000);
  std::size_t visited = 0;
  const auto result = store.Columns(0, 0, 60'000, 1000, &visited);
  EXPECT_LE(visited, 2u);
  const auto shown = std::find_if(result.begin(), result.end(), [](auto& c) { return c.any; });
  ASSERT_NE(shown, result.end());
  EXPECT_EQ(*shown, (ColumnSummary{true, 0, 999, 0, 999}));
}

TEST(SeriesStore, StaysWithinItsBoundKeepingTheNewest) {
  constexpr std::size_t kBound = std::size_t{1} << 20;
  struct Pattern {
    const char* name;
    std::int64_t step;  // ms between readings
  };
  // Ten a second, and one an hour, where the summaries weigh more than the
  // points.
  for (const Pattern pattern : {Pattern{"10/s", 100}, Pattern{"1/h", 3'600'000}}) {
    SeriesStore store(kBound);
    const char* names[] = {":ADC0;", ":ADC1;", ":VDD;"};
    std::size_t added = 0;
    std::int64_t time = 0;
    for (int i = 0; i < 2'000'000; ++i, time += pattern.step) {
      store.Add(names[i % 3], time, i);
      ++added;
      ASSERT_LE(store.Bytes(), kBound) << pattern.name << " after " << added;
    }
    EXPECT_GT(store.Bytes(), kBound / 2) << pattern.name;
    EXPECT_EQ(store.PointCount() + store.DroppedCount(), added) << pattern.name;
    for (std::size_t s = 0; s < 3; ++s) {
      // The newest of each series is kept, and the kept ones are in order.
      const auto& points = store.Points(s);
      ASSERT_FALSE(points.empty());
      const std::size_t last = added - 1 - (added - 1 - s) % 3;
      EXPECT_EQ(points.back().value, static_cast<std::int64_t>(last)) << pattern.name;
      EXPECT_TRUE(std::is_sorted(points.begin(), points.end(),
                                 [](auto& a, auto& b) { return a.time < b.time; }));
      // A view of everything shows no reading that is gone.
      const auto all = store.Columns(s, 0, time, 1);
      EXPECT_EQ(all[0].min, points.front().value) << pattern.name;
      EXPECT_EQ(all[0].first, points.front().value) << pattern.name;
      EXPECT_EQ(all[0].max, points.back().value) << pattern.name;
    }
  }
}

TEST(SeriesStore, TimeNeverRunsBackwardsWithinASeries) {
  SeriesStore store;
  store.Add(":VDD;", 1000, 1);
  store.Add(":VDD;", 400, 2);   // the clock was set back
  store.Add(":ADC1;", 200, 3);  // another series has its own order
  EXPECT_EQ(store.Points(0).back().time, 1000);
  EXPECT_EQ(store.Points(1).back().time, 200);
  EXPECT_EQ(store.Newest(), 1000);
}

TEST(SeriesStore, SeriesBeyondTheLimitAreRefused) {
  SeriesStore store;
  for (std::size_t i = 0; i < SeriesStore::kMaxSeries; ++i) {
    EXPECT_EQ(store.Add(":ADC" + std::to_string(i) + ";", 0, 1), static_cast<int>(i));
  }
  EXPECT_EQ(store.Add(":VDD;", 0, 1), -1);
  EXPECT_EQ(store.Add(":ADC0;", 1, 2), 0);  // a known one still takes readings
  EXPECT_EQ(store.SeriesCount(), SeriesStore::kMaxSeries);
}

}  // namespace
}  // namespace zmt
