#pragma once
// The bench's history during a run: each device's verdict stored as the
// device ends, on a thread of its own, so the flush that makes each stored
// run durable never holds the devices' event loop. A database that fails is said once, in one line,
// and the run goes on; the records and the summary are still written, and no run is said to be
// stored that is not. zmtctl then ends with kExitHistoryFailed.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "history/sqlite_store.h"
#include "record/device_verdict.h"

namespace zmt::ctl {

class BenchHistory {
 public:
  // `path`: nothing keeps no history.
  BenchHistory(const std::optional<std::string>& path, std::FILE* err,
               std::int64_t busyBoundMs = history::kDefaultBusyBoundMs);

  ~BenchHistory();
  BenchHistory(const BenchHistory&) = delete;
  BenchHistory& operator=(const BenchHistory&) = delete;

  // Queues the verdict for the writer. Waits only while kMaxQueued wait
  // already (a disk far behind), so what is held stays bounded.
  void Store(const DeviceVerdict& verdict);
  // Waits until every queued verdict is stored or refused, then says how
  // many runs were not stored, when any was not.
  void Finish();
  bool Failed() const { return lost_ > 0 || openFailed_; }

  static constexpr std::size_t kMaxQueued = 64;
  // The bench's file as the factory server's outbox; nothing when no file
  // is kept or it could not be opened.
  history::Outbox* Outbox() { return store_.get(); }

 private:
  void Say(const history::HistoryError& error);
  void Write();  // the writer thread
  void StoreNow(const DeviceVerdict& verdict);
  void StopWriter();

  std::FILE* err_;
  std::unique_ptr<history::SqliteStore> store_;
  bool openFailed_ = false;
  std::size_t lost_ = 0;
  std::set<history::HistoryProblem> said_;  // the writer's

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<DeviceVerdict> queue_;
  bool closing_ = false;
  std::thread writer_;
};

}  // namespace zmt::ctl
