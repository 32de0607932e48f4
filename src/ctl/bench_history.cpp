#include "ctl/bench_history.h"

#include "core/utf8.h"
#include "ctl/ctl_texts.h"
#include "ctl/history_command_texts.h"

namespace zmt::ctl {

BenchHistory::BenchHistory(const std::optional<std::string>& path, std::FILE* err,
                           std::int64_t busyBoundMs)
    : err_(err) {
  if (!path) return;
  auto opened = history::SqliteStore::Open(*path, busyBoundMs);
  if (const auto* error = std::get_if<history::HistoryError>(&opened)) {
    openFailed_ = true;
    Say(*error);
    return;
  }
  store_ = std::get<std::unique_ptr<history::SqliteStore>>(std::move(opened));
  // From here on only the writer touches the store, until it is joined.
  writer_ = std::thread([this] { Write(); });
}

BenchHistory::~BenchHistory() { StopWriter(); }

void BenchHistory::Store(const DeviceVerdict& verdict) {
  if (openFailed_) {
    ++lost_;
    return;
  }
  if (!store_) return;
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.size() < kMaxQueued; });
  queue_.push_back(verdict);
  changed_.notify_all();
}

void BenchHistory::Write() {
  for (;;) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
    if (queue_.empty()) return;
    // Stored with the lock released: the loop may queue the next meanwhile.
    const DeviceVerdict verdict = std::move(queue_.front());
    queue_.pop_front();
    changed_.notify_all();
    lock.unlock();
    StoreNow(verdict);
  }
}

void BenchHistory::StopWriter() {
  if (!writer_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  writer_.join();
}

void BenchHistory::StoreNow(const DeviceVerdict& verdict) {
  if (const auto error = store_->Store(verdict)) {
    ++lost_;
    // One line for each kind of trouble, not one for each of a hundred devices.
    if (said_.insert(error->problem).second) {
      std::fprintf(
          err_, "%s%s%s: %s\n", texts::kProgram, history_texts::kNotStored,
          BlankControls(verdict.identifier.empty() ? verdict.link : verdict.identifier, false)
              .c_str(),
          error->text.c_str());
    }
  }
}

void BenchHistory::Finish() {
  // What was queued is stored before the end is told.
  StopWriter();
  if (lost_ == 0) return;
  std::fprintf(err_, "%s%zu%s\n", texts::kProgram, lost_, history_texts::kNotStoredCount);
}

void BenchHistory::Say(const history::HistoryError& error) {
  said_.insert(error.problem);
  std::fprintf(err_, "%s%s\n", texts::kProgram, error.text.c_str());
}

}  // namespace zmt::ctl
