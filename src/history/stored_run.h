#pragma once
// A run as the history's file holds it, read back. The file may be damaged
// or edited by hand: every text is cut at a bound, every key that names
// nothing known reads as the least it could mean, and a run brings at most
// as many measurements and steps as a verdict keeps.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "history/sqlite_database.h"
#include "record/device_verdict.h"

namespace zmt::history {

// A text read back is cut here (the longest a run writes is an answer of
// 4096 device bytes, three UTF-8 bytes each at most).
inline constexpr std::size_t kMaxReadTextBytes = std::size_t{16} * 1024;
// What one run read back may hold in texts, measurements and steps
// together: a verdict's own bounds times the longest texts would be far
// more. Rows past it are counted as omitted, not kept.
inline constexpr std::size_t kMaxReadRunBytes = std::size_t{8} * 1024 * 1024;

struct StoredRun {
  std::int64_t id = 0;
  bool synced = false;
  DeviceVerdict verdict;
};

struct RunQuery {
  std::optional<std::string> identifier;
  std::optional<std::int64_t> sinceMs;  // start_ms at or after
  std::optional<std::int64_t> untilMs;  // start_ms before
  std::optional<Outcome> outcome;
  std::optional<std::string> station;
  bool waitingOnly = false;  // not yet delivered, by local id
  bool newestFirst = false;
  bool measurements = true;
  bool steps = false;
  std::size_t limit = std::numeric_limits<std::size_t>::max();
};

// The runs the query names, oldest first (newest first if asked), one at a time to `each` (which
// returns false to stop). SQLITE_OK, or what SQLite gave.
int ReadRuns(SqliteDatabase& database, const RunQuery& query,
             const std::function<bool(StoredRun&&)>& each);

// How SQLite will find the query's runs (EXPLAIN QUERY PLAN, one line a
// step), to hold its use of the indexes.
std::string RunsQueryPlan(SqliteDatabase& database, const RunQuery& query);

// Stable machine words back to their values; nothing for a word none has.
std::optional<Outcome> OutcomeOfKey(std::string_view key);

}  // namespace zmt::history
