#pragma once
// The history read back, never written: one device's runs for the window,
// and the queries of `zmtctl history`, streamed a run at a time so what
// they hold does not grow with the file.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "history/history_error.h"
#include "history/sqlite_database.h"
#include "history/stored_run.h"

namespace zmt::history {

class HistoryReader {
 public:
  using Opened = std::variant<std::unique_ptr<HistoryReader>, HistoryError>;
  // A file that is not there is an error (Missing): reading makes nothing.
  // busyBoundMs: how long a file another process holds is waited for.
  static Opened Open(const std::string& path, std::int64_t busyBoundMs = kDefaultBusyBoundMs);

  // The runs the query names, oldest first; `each` returns false to stop.
  std::optional<HistoryError> ForEach(const RunQuery& query,
                                      const std::function<bool(StoredRun&&)>& each);
  // One device's newest `limit` runs with their measurements, oldest first.
  std::variant<std::vector<StoredRun>, HistoryError> RunsOf(const std::string& identifier,
                                                            std::size_t limit = 1000);
  std::string QueryPlan(const RunQuery& query);

 private:
  explicit HistoryReader(std::unique_ptr<SqliteDatabase> database);
  std::unique_ptr<SqliteDatabase> database_;
};

}  // namespace zmt::history
