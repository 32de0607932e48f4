#pragma once
// The days `zmtctl history --since/--until` names, as the operator types
// them: an ISO date (2026-12-14), "today"/"ma", "yesterday"/"tegnap", or a
// weekday's name in English or Hungarian ("monday", "hétfő"), which means
// the latest such day, today included. Days are the computer's local ones.
#include <cstdint>
#include <optional>
#include <string_view>

namespace zmt::ctl {

// Local midnight at the start of the day `word` names, in milliseconds
// since the Unix epoch, as seen at `nowMs`; nothing for a word that names none.
std::optional<std::int64_t> DayStartMs(std::string_view word, std::int64_t nowMs);
// Local midnight at the start of the next day (23 or 25 hours later on the
// days the clock moves).
std::int64_t NextDayStartMs(std::int64_t dayStartMs);

}  // namespace zmt::ctl
