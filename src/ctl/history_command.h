#pragma once
// `zmtctl history`: one device's runs with their measurements, or the runs
// that meet a query ("what failed since Monday", "what this station passed
// today"), read from the bench's history. Read only: it never makes or
// changes the file. Output is streamed a run at a time.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "history/history_location.h"

namespace zmt::ctl {

// The database could not be read (missing, damaged, newer, locked), or a
// run's history could not be stored.
inline constexpr int kExitHistoryFailed = 73;  // EX_CANTCREAT

struct HistoryCommandContext {
  std::string defaultSettingsPath;  // the console's settings file
  history::HistoryEnvironment environment;
  std::int64_t nowMs = 0;  // wall clock, for "today" and the weekdays
  std::FILE* out = stdout;
  std::FILE* err = stderr;
};

// `args`: what follows the word "history". The exit status.
int RunHistoryCommand(const std::vector<std::string>& args, const HistoryCommandContext& context);

}  // namespace zmt::ctl
