#include "event/headless/headless_loop.h"

#include <algorithm>

namespace zmt::headless {

HeadlessLoop::WaitId HeadlessLoop::PostAt(std::int64_t time, std::function<void()> work) {
  const Key key{std::max(time, now_), nextOrder_++};
  const WaitId id = nextWait_++;
  posted_.emplace(key, Posted{std::move(work), id});
  waits_.emplace(id, key);
  return id;
}

void HeadlessLoop::Cancel(WaitId id) {
  const auto it = waits_.find(id);
  if (it == waits_.end()) return;
  posted_.erase(it->second);
  waits_.erase(it);
}

void HeadlessLoop::Advance(std::int64_t ms) {
  const std::int64_t requestedEnd = now_ + ms;
  for (;;) {
    // A nested loop may have moved the clock past our end: what fell due
    // meanwhile runs now, as it would in a real loop.
    const std::int64_t end = std::max(requestedEnd, now_);
    // The earliest of the first posted work and the timers that may fire.
    bool haveNext = false;
    Key next{end + 1, 0};
    TimerId timer = 0;
    if (!posted_.empty() && posted_.begin()->first.time <= end) {
      next = posted_.begin()->first;
      haveNext = true;
    }
    for (const auto& [id, entry] : timers_) {
      const Key key{entry.due, entry.order};
      if (entry.running && !entry.firing && entry.due <= end && (!haveNext || key < next)) {
        next = key;
        timer = id;
        haveNext = true;
      }
    }
    if (!haveNext) break;
    now_ = std::max(now_, next.time);

    if (timer == 0) {
      auto work = std::move(posted_.begin()->second.work);
      waits_.erase(posted_.begin()->second.id);
      posted_.erase(posted_.begin());
      work();
      continue;
    }
    TimerEntry& entry = timers_[timer];
    entry.due = now_ + entry.interval;
    entry.order = nextOrder_++;
    entry.firing = true;
    entry.fire();  // may stop or restart itself, or run a nested loop
    timers_[timer].firing = false;
  }
  now_ = std::max(now_, requestedEnd);
}

HeadlessLoop::TimerId HeadlessLoop::AddTimer(std::function<void()> fire) {
  const TimerId id = nextId_++;
  timers_[id].fire = std::move(fire);
  return id;
}

void HeadlessLoop::StartTimer(TimerId id, std::int64_t interval) {
  auto& timer = timers_[id];
  timer.running = true;
  timer.interval = interval;
  timer.due = now_ + interval;
  timer.order = nextOrder_++;
}

void HeadlessLoop::StopTimer(TimerId id) { timers_[id].running = false; }

bool HeadlessLoop::TimerRunning(TimerId id) const {
  const auto it = timers_.find(id);
  return it != timers_.end() && it->second.running;
}

}  // namespace zmt::headless
