#pragma once
// An event loop on a virtual clock, for tests and tools: posted work, data
// due at a later time and timers run only when the test advances time or
// drains the queue, and a handler may run the loop again inside itself, as
// a modal box does.
//
// Order, the same as Qt's (see the contract in core/controls.h): whatever is
// due at the same moment runs in the order it was posted or armed; a timer
// is re-armed for its next interval as it fires. A timer whose handler is
// still running (inside a nested loop) is not fired again; if it fell due
// meanwhile it fires once when its handler has returned, and then at its
// interval from then on.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

#include "event/scheduler.h"

namespace zmt::headless {

class HeadlessLoop : public Scheduler {
 public:
  using TimerId = int;

  // Runs at the current time, after what is already due.
  void Post(std::function<void()> work) override { PostAt(now_, std::move(work)); }
  // Never sooner than `ms`: the virtual clock runs work exactly when due.
  WaitId PostAfter(std::int64_t ms, std::function<void()> work) override {
    return PostAt(now_ + ms, std::move(work));
  }
  void Cancel(WaitId id) override;
  // Runs when the clock reaches `time`; may be cancelled as PostAfter's.
  WaitId PostAt(std::int64_t time, std::function<void()> work);
  // Work posted and neither run nor cancelled.
  std::size_t Pending() const { return posted_.size(); }

  // Runs whatever is due now, until nothing is.
  void RunPending() { Advance(0); }
  // Moves the clock forward by `ms`, running everything that falls due, in
  // order. May be called from inside a handler (a nested loop).
  void Advance(std::int64_t ms);
  std::int64_t Now() const { return now_; }

  TimerId AddTimer(std::function<void()> fire);
  void StartTimer(TimerId id, std::int64_t interval);
  void StopTimer(TimerId id);
  bool TimerRunning(TimerId id) const;

  // While a modal box is open the operator cannot use the main window.
  bool Modal() const { return modalDepth_ > 0; }
  void EnterModal() { ++modalDepth_; }
  void LeaveModal() { --modalDepth_; }

 private:
  struct TimerEntry {
    std::function<void()> fire;
    bool running = false;
    bool firing = false;
    std::int64_t due = 0;
    std::uint64_t order = 0;
    std::int64_t interval = 0;
  };
  struct Key {
    std::int64_t time;
    std::uint64_t order;
    friend bool operator<(const Key& a, const Key& b) {
      return a.time != b.time ? a.time < b.time : a.order < b.order;
    }
  };

  std::int64_t now_ = 0;
  std::uint64_t nextOrder_ = 0;
  struct Posted {
    std::function<void()> work;
    WaitId id = 0;
  };

  std::map<Key, Posted> posted_;
  std::map<WaitId, Key> waits_;  // the posted work each id names
  WaitId nextWait_ = 1;
  std::map<TimerId, TimerEntry> timers_;
  TimerId nextId_ = 1;
  int modalDepth_ = 0;
};

}  // namespace zmt::headless
