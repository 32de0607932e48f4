/*
 * Runs WriteCsv on small in-memory stores and judges it by the pieces its sink callback receives.
 * One test joins them and pins the exact text. The other checks that a long export arrives split
 * up and ends once the sink returns false.
 */
#include "graph/csv_export.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>

#include "support/fixed_time_zone.h"

namespace zmt {
namespace {

// Local time is the machine's; the test fixes it.
class CsvExport : public ::testing::Test {
  test_support::FixedTimeZone zone_;
};

TEST_F(CsvExport, WritesLocalTimesInOrderAcrossSeries) {
  SeriesStore store;
  store.Add(":VDD;", 0, 3300);
  store.Add(":ADC1;", 5, -683);
  // Added before the 1000 ms sample but expected after it: 1709254799500 + 1999 gives
  // 02:00:01.499, so rows follow time, not insertion.
  store.Add(":VDD;", 1999, 3301);
  // The largest signed 64-bit value; a detour through double would round it.
  store.Add(":ADC1;", 1000, 9223372036854775807);
  std::string text;
  // 2024-03-01 00:59:59.500 UTC, an hour later in CET.
  ASSERT_TRUE(WriteCsv(store, 1709254799500, [&](std::string_view piece) {
    text.append(piece);
    return true;
  }));
  EXPECT_EQ(text,
            "idő,sorozat,érték\r\n"
            "2024-03-01T01:59:59.500,:VDD;,3300\r\n"
            "2024-03-01T01:59:59.505,:ADC1;,-683\r\n"
            "2024-03-01T02:00:00.500,:ADC1;,9223372036854775807\r\n"
            "2024-03-01T02:00:01.499,:VDD;,3301\r\n");
}

TEST_F(CsvExport, ComesInPiecesAndStopsWhereTheSinkFails) {
  SeriesStore store;
  for (int i = 0; i < 20'000; ++i) store.Add(":VDD;", i * 100, i);
  std::size_t pieces = 0;
  std::size_t biggest = 0;
  std::string text;
  ASSERT_TRUE(WriteCsv(store, 0, [&](std::string_view piece) {
    ++pieces;
    biggest = std::max(biggest, piece.size());
    text.append(piece);
    return true;
  }));
  EXPECT_GT(pieces, 5u);
  EXPECT_LT(biggest, 70'000u);
  std::istringstream lines(text);
  std::string line;
  std::size_t count = 0;
  while (std::getline(lines, line)) ++count;
  // 20,000 samples plus the header; the final line break adds no extra line.
  EXPECT_EQ(count, 20'001u);

  std::size_t calls = 0;
  // Accepts the first piece and refuses the second, so a third call would show writing continued
  // after failure.
  EXPECT_FALSE(WriteCsv(store, 0, [&](std::string_view) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2u);
}

}  // namespace
}  // namespace zmt
