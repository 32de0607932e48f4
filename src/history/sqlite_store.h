#pragma once
// The bench's history in its SQLite file: each device's verdict stored in
// one transaction at the device's end, and the outbox a delivery to the
// factory's server reads. Many zmtctl processes may write one file at once.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "history/history_error.h"
#include "history/outbox.h"
#include "history/sqlite_database.h"
#include "record/device_verdict.h"

namespace zmt::history {

class SqliteStore : public Outbox {
 public:
  using Opened = std::variant<std::unique_ptr<SqliteStore>, HistoryError>;
  // Makes the file and its folder when they are not there.
  static Opened Open(const std::string& path, std::int64_t busyBoundMs = kDefaultBusyBoundMs);

  // Nothing when the run, its measurements and its steps are all in the
  // file; otherwise none of them is.
  std::optional<HistoryError> Store(const DeviceVerdict& verdict);

  // Both throw HistoryFailure when the database fails.
  std::vector<std::pair<std::int64_t, DeviceVerdict>> Waiting(std::size_t limit) override;
  void Delivered(const std::vector<std::int64_t>& ids) override;
  std::size_t WaitingCount() override;

  const std::string& Path() const { return database_->Path(); }

 private:
  explicit SqliteStore(std::unique_ptr<SqliteDatabase> database);
  int Insert(const DeviceVerdict& verdict);

  std::unique_ptr<SqliteDatabase> database_;
};

}  // namespace zmt::history
