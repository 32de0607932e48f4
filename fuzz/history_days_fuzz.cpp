// Any bytes as a day of `zmtctl history --since/--until`: a word names no
// day, or the local midnight of one no later than today's, from which the
// next day starts 23 to 25 hours on; its ISO date names the same day.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string_view>

#include "ctl/history_days.h"
#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view word(reinterpret_cast<const char*>(bytes), size);
  constexpr std::int64_t kNow = 1797498000000;  // a Thursday morning of 2026
  constexpr std::int64_t kHour = 3600 * 1000;
  const auto start = zmt::ctl::DayStartMs(word, kNow);
  if (!start) return 0;
  const std::int64_t next = zmt::ctl::NextDayStartMs(*start);
  ZMT_FUZZ_CHECK(next - *start >= 23 * kHour && next - *start <= 25 * kHour);
  const std::time_t seconds = static_cast<std::time_t>(*start / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  ZMT_FUZZ_CHECK(local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0);
  char iso[16];
  std::strftime(iso, sizeof iso, "%Y-%m-%d", &local);
  ZMT_FUZZ_CHECK(zmt::ctl::DayStartMs(iso, kNow) == start);
  // Only a date names a day after today.
  if (word.size() != 10) ZMT_FUZZ_CHECK(*start <= kNow);
  return 0;
}
