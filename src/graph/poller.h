#pragma once
// Presses Küldés again and again, `interval` ms after each press returned.
// Counting from the return rather than from the press means a press that
// waits (a box open, a slow link) never finds the next one queued behind it.
#include <cstdint>
#include <functional>
#include <memory>

#include "event/scheduler.h"

namespace zmt {

class Poller {
 public:
  static constexpr std::int64_t kMinInterval = 100;
  static constexpr std::int64_t kMaxInterval = 3'600'000;

  Poller(Scheduler& scheduler, std::function<void()> press);
  ~Poller();
  Poller(const Poller&) = delete;
  Poller& operator=(const Poller&) = delete;

  // The first press comes from the event loop at once, not inside the
  // caller. The interval is kept within kMinInterval..kMaxInterval. Starting
  // a running poller takes the new interval from its next press on.
  void Start(std::int64_t intervalMs);
  // No press after this returns, even one already due; safe inside a press.
  void Stop();
  bool Running() const;
  std::int64_t Interval() const;

 public:
  struct State;  // shared with the scheduled work

 private:
  void Schedule(std::int64_t delay);

  Scheduler& scheduler_;
  // Shared with the scheduled work: the first press is posted, and posted
  // work cannot be cancelled.
  std::shared_ptr<State> state_;
};

}  // namespace zmt
