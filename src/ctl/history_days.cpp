/*
 * Turns the word an operator types for a day into the millisecond timestamp of that day's local
 * midnight, and steps from one such midnight to the next. DayStartMs tries the ISO form first,
 * then a fixed table of day names. Both routes, and NextDayStartMs, do their calendar arithmetic
 * on a broken-down local time and leave mktime to normalise it in Midnight.
 */
#include "ctl/history_days.h"

#include <ctime>
#include <string>

namespace zmt::ctl {
namespace {

struct DayWord {
  const char* word;
  int weekday;  // 0: Sunday, as tm_wday; -1: today, -2: yesterday
};

constexpr DayWord kDayWords[] = {
    {"today", -1},    {"ma", -1},      {"yesterday", -2}, {"tegnap", -2},   {"sunday", 0},
    {"vasárnap", 0},  {"monday", 1},   {"hétfő", 1},      {"tuesday", 2},   {"kedd", 2},
    {"wednesday", 3}, {"szerda", 3},   {"thursday", 4},   {"csütörtök", 4}, {"friday", 5},
    {"péntek", 5},    {"saturday", 6}, {"szombat", 6},
};

std::int64_t Midnight(std::tm day) {
  day.tm_hour = 0;
  day.tm_min = 0;
  day.tm_sec = 0;
  // A tm copied from the middle of a day may carry the other side of a clock change; -1 makes
  // mktime work out whether summer time applies at midnight itself.
  day.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&day)) * 1000;
}

// Accepts no sign or space. IsoDay passes two or four characters, so the value cannot overflow.
std::optional<int> Digits(std::string_view text) {
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<std::int64_t> IsoDay(std::string_view word) {
  if (word.size() != 10 || word[4] != '-' || word[7] != '-') return std::nullopt;
  const auto year = Digits(word.substr(0, 4));
  const auto month = Digits(word.substr(5, 2));
  const auto day = Digits(word.substr(8, 2));
  if (!year || !month || !day || *year < 1970) return std::nullopt;
  std::tm tm{};
  tm.tm_year = *year - 1900;
  tm.tm_mon = *month - 1;
  tm.tm_mday = *day;
  const std::int64_t ms = Midnight(tm);
  // mktime moves 30 February to March; such a date names no day.
  const std::time_t back = static_cast<std::time_t>(ms / 1000);
  std::tm check{};
  localtime_r(&back, &check);
  if (check.tm_year != tm.tm_year || check.tm_mon != tm.tm_mon || check.tm_mday != tm.tm_mday) {
    return std::nullopt;
  }
  return ms;
}

}  // namespace

std::optional<std::int64_t> DayStartMs(std::string_view word, std::int64_t nowMs) {
  // The longest table word, csütörtök, takes 12 bytes in UTF-8, so this bound refuses no known
  // name.
  if (word.size() > 16) return std::nullopt;
  if (const auto iso = IsoDay(word)) return iso;
  std::string lower(word);
  // Only ASCII letters are folded: "Hétfő" matches, while accented letters must already be lower
  // case.
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const std::time_t now = static_cast<std::time_t>(nowMs / 1000);
  std::tm today{};
  localtime_r(&now, &today);
  for (const DayWord& d : kDayWords) {
    if (lower != d.word) continue;
    int back = 0;
    if (d.weekday == -2) {
      back = 1;
    } else if (d.weekday >= 0) {
      // On a Wednesday (3), "friday" (5) gives (3 - 5 + 7) % 7 = 5 days back, and "wednesday"
      // gives 0, today.
      back = (today.tm_wday - d.weekday + 7) % 7;
    }
    std::tm day = today;
    // May reach 0 or below; mktime reads day 0 of March as the last day of February.
    day.tm_mday -= back;
    return Midnight(day);
  }
  return std::nullopt;
}

std::int64_t NextDayStartMs(std::int64_t dayStartMs) {
  const std::time_t start = static_cast<std::time_t>(dayStartMs / 1000);
  std::tm day{};
  localtime_r(&start, &day);
  day.tm_mday += 1;
  return Midnight(day);
}

}  // namespace zmt::ctl
