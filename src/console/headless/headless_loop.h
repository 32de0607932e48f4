#pragma once
// An event loop on a virtual clock, for tests and tools: posted work and
// timers run only when the test advances time or drains the queue.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>

#include "console/scheduler.h"

namespace zmt {

class HeadlessLoop : public Scheduler {
 public:
  using TimerId = int;

  void Post(std::function<void()> work) override { posted_.push_back(std::move(work)); }

  // Runs posted work until none is left.
  void RunPending();
  // Moves the clock forward, firing due timers in time order (posted work
  // runs before each timer and at the end).
  void Advance(std::int64_t ms);
  std::int64_t Now() const { return now_; }

  TimerId AddTimer(std::function<void()> fire);
  void StartTimer(TimerId id, std::int64_t interval);
  void StopTimer(TimerId id);
  bool TimerRunning(TimerId id) const;

 private:
  struct TimerEntry {
    std::function<void()> fire;
    bool running = false;
    std::int64_t due = 0;
    std::int64_t interval = 0;
  };
  std::int64_t now_ = 0;
  std::deque<std::function<void()>> posted_;
  std::map<TimerId, TimerEntry> timers_;
  TimerId nextId_ = 1;
};

}  // namespace zmt
