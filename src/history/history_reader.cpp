/*
 * Opens the history's database for reading and hands its runs to a callback one at a time; RunsOf
 * gathers them into a list on top of that same ForEach, so both report failures alike.
 */
#include "history/history_reader.h"

#include <algorithm>

namespace zmt::history {

HistoryReader::HistoryReader(std::unique_ptr<SqliteDatabase> database)
    : database_(std::move(database)) {}

HistoryReader::Opened HistoryReader::Open(const std::string& path, std::int64_t busyBoundMs) {
  auto opened = SqliteDatabase::Open(path, SqliteDatabase::Access::Read, busyBoundMs);
  if (auto* error = std::get_if<HistoryError>(&opened)) return *error;
  return std::unique_ptr<HistoryReader>(
      new HistoryReader(std::get<std::unique_ptr<SqliteDatabase>>(std::move(opened))));
}

std::optional<HistoryError> HistoryReader::ForEach(const RunQuery& query,
                                                   const std::function<bool(StoredRun&&)>& each) {
  const int code = ReadRuns(*database_, query, each);
  if (code != SQLITE_OK) return database_->ErrorOf(code);
  return std::nullopt;
}

std::variant<std::vector<StoredRun>, HistoryError> HistoryReader::RunsOf(
    const std::string& identifier, std::size_t limit) {
  RunQuery query;
  query.identifier = identifier;
  // Newest first makes the limit keep the latest runs: with runs 1, 2, 3 and a limit of 2 it
  // gathers 3, 2, which the reverse below turns into 2, 3.
  query.newestFirst = true;
  query.limit = limit;
  std::vector<StoredRun> runs;
  if (auto error = ForEach(query, [&](StoredRun&& run) {
        runs.push_back(std::move(run));
        return true;
      })) {
    // Runs gathered before the failure are discarded, so a caller never takes a partial list for a
    // whole one.
    return *error;
  }
  std::reverse(runs.begin(), runs.end());
  return runs;
}

std::string HistoryReader::QueryPlan(const RunQuery& query) {
  return RunsQueryPlan(*database_, query);
}

}  // namespace zmt::history
