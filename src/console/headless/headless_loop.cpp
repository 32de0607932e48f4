/*
 * Runs posted work and timers on a clock that moves only inside Advance, which jumps from one due
 * time to the next.
 */
#include "console/headless/headless_loop.h"

namespace zmt {

void HeadlessLoop::RunPending() {
  while (!posted_.empty()) {
    auto work = std::move(posted_.front());
    posted_.pop_front();
    work();
  }
}

void HeadlessLoop::Advance(std::int64_t ms) {
  const std::int64_t end = now_ + ms;
  for (;;) {
    RunPending();
    TimerId next = 0;
    // Starting at end + 1 includes timers due exactly at end: Advance(100) fires a 50 ms timer at
    // 50 and 100.
    std::int64_t nextDue = end + 1;
    for (const auto& [id, timer] : timers_) {
      if (timer.running && timer.due < nextDue) {
        nextDue = timer.due;
        next = id;
      }
    }
    if (next == 0) break;
    now_ = nextDue;
    auto& timer = timers_[next];
    // Set before firing, so a nested Advance doesn't fire this tick again and a restart keeps its
    // own due time.
    timer.due += timer.interval;
    timer.fire();  // may stop or restart itself, or run a nested Advance
  }
  if (now_ < end) now_ = end;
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
}

void HeadlessLoop::StopTimer(TimerId id) { timers_[id].running = false; }

bool HeadlessLoop::TimerRunning(TimerId id) const {
  const auto it = timers_.find(id);
  return it != timers_.end() && it->second.running;
}

}  // namespace zmt
