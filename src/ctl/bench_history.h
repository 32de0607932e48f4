#pragma once
// The bench's history during a run: each device's verdict stored as the
// device ends. A database that fails is said once, in one line, and the run
// goes on; the records and the summary are still written, and no run is
// said to be stored that is not. zmtctl then ends with kExitHistoryFailed.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "history/sqlite_store.h"
#include "record/device_verdict.h"

namespace zmt::ctl {

class BenchHistory {
 public:
  // `path`: nothing keeps no history.
  BenchHistory(const std::optional<std::string>& path, std::FILE* err,
               std::int64_t busyBoundMs = history::kDefaultBusyBoundMs);

  void Store(const DeviceVerdict& verdict);
  // Says how many runs were not stored, when any was not.
  void Finish();
  bool Failed() const { return lost_ > 0 || openFailed_; }
  // The bench's file as the factory server's outbox; nothing when no file
  // is kept or it could not be opened.
  history::Outbox* Outbox() { return store_.get(); }

 private:
  void Say(const history::HistoryError& error);

  std::FILE* err_;
  std::unique_ptr<history::SqliteStore> store_;
  bool openFailed_ = false;
  std::size_t lost_ = 0;
  std::set<history::HistoryProblem> said_;
};

}  // namespace zmt::ctl
