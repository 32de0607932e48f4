#pragma once
// The bench's outbox in memory: runs with ids from 1, the ones marked
// delivered, and a hook after each mark (where a test stops the server).
#include <functional>
#include <set>

#include "history/outbox.h"

namespace zmt::test_support {

class MemoryOutbox : public history::Outbox {
 public:
  void Add(DeviceVerdict run) {
    runs_.emplace_back(static_cast<std::int64_t>(runs_.size() + 1), std::move(run));
  }

  std::vector<std::pair<std::int64_t, DeviceVerdict>> Waiting(std::size_t limit) override {
    std::vector<std::pair<std::int64_t, DeviceVerdict>> waiting;
    for (const auto& run : runs_) {
      if (waiting.size() < limit && !delivered_.contains(run.first)) waiting.push_back(run);
    }
    return waiting;
  }
  void Delivered(const std::vector<std::int64_t>& ids) override {
    if (!loseMarks) delivered_.insert(ids.begin(), ids.end());
    if (afterMark) afterMark();
  }
  std::size_t WaitingCount() override { return runs_.size() - delivered_.size(); }

  // The bench went down between the server's commit and its own mark.
  bool loseMarks = false;
  std::function<void()> afterMark;

 private:
  std::vector<std::pair<std::int64_t, DeviceVerdict>> runs_;
  std::set<std::int64_t> delivered_;
};

}  // namespace zmt::test_support
