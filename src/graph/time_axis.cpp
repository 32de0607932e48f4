#include "graph/time_axis.h"

#include <time.h>

#include <algorithm>
#include <array>

#include "graph/csv_export.h"

namespace zmt {
namespace {

// Steps a person reads at a glance; past the last, days doubled.
constexpr std::array<std::int64_t, 20> kTimeSteps{
    100,       200,       500,       1'000,      2'000,      5'000,     10'000,
    15'000,    30'000,    60'000,    120'000,    300'000,    600'000,   900'000,
    1'800'000, 3'600'000, 7'200'000, 10'800'000, 21'600'000, 43'200'000};

std::int64_t StepFor(std::int64_t span, int wanted) {
  std::int64_t step = kTimeSteps.back();
  for (const std::int64_t candidate : kTimeSteps) {
    if (span / candidate <= wanted) {
      step = candidate;
      break;
    }
  }
  while (span / step > wanted) step *= 2;
  return step;
}

// The local time's distance from UTC at that moment, in ms.
std::int64_t LocalOffsetMs(std::int64_t epochMs) {
  const time_t t = static_cast<time_t>(epochMs / 1000);
  tm local{};
  localtime_r(&t, &local);
  return static_cast<std::int64_t>(local.tm_gmtoff) * 1000;
}

}  // namespace

std::vector<TimeTick> TimeTicks(std::int64_t from, std::int64_t to, std::int64_t originEpochMs,
                                int widthPx) {
  std::vector<TimeTick> ticks;
  if (to <= from || widthPx <= 0) return ticks;
  // "2024-05-01T13:45:12.345": the date is its first ten, the time from 11.
  const bool dated = LocalIsoTime(originEpochMs + from).substr(0, 10) !=
                     LocalIsoTime(originEpochMs + to - 1).substr(0, 10);
  const std::int64_t step = StepFor(to - from, std::max(2, widthPx / (dated ? 150 : 110)));
  const std::size_t timeLength = step < 1000 ? 12 : (dated && step >= 60'000 ? 5 : 8);
  // Round on the wall clock, as the operator's clock shows them.
  const std::int64_t offset = LocalOffsetMs(originEpochMs + from);
  const std::int64_t wallFrom = originEpochMs + from + offset;
  std::int64_t tick = (wallFrom / step + (wallFrom % step > 0)) * step;
  for (; tick - offset - originEpochMs < to; tick += step) {
    const std::int64_t epoch = tick - offset;
    const std::string iso = LocalIsoTime(epoch);
    std::string label = dated ? iso.substr(5, 5) + " " : std::string();
    label += iso.substr(11, timeLength);
    ticks.push_back({epoch - originEpochMs, std::move(label)});
  }
  return ticks;
}

}  // namespace zmt
