#pragma once
// The time axis: ticks on round times of the operator's clock, labelled as
// finely as their step needs, with the date wherever the view runs over
// more than one day (across midnight too: "23:00, 00:00" alone would not
// say which night).
#include <cstdint>
#include <string>
#include <vector>

namespace zmt {

struct TimeTick {
  std::int64_t time = 0;  // ms since the store's origin
  std::string label;
  friend bool operator==(const TimeTick&, const TimeTick&) = default;
};

// The view [from, to) in ms since the origin at `originEpochMs`, drawn
// `widthPx` pixels wide: a label every 110 pixels at most (150 with the
// date).
std::vector<TimeTick> TimeTicks(std::int64_t from, std::int64_t to, std::int64_t originEpochMs,
                                int widthPx);

}  // namespace zmt
