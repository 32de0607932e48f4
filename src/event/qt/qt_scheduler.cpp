#include "event/qt/qt_scheduler.h"

#include <QTimerEvent>
#include <algorithm>
#include <chrono>
#include <limits>

namespace zmt {

QtScheduler::QtScheduler() { clock_.start(); }

QtScheduler::~QtScheduler() {
  for (const auto& [timerId, id] : byTimer_) timers_.killTimer(timerId);
}

void QtScheduler::Post(std::function<void()> work) {
  QMetaObject::invokeMethod(&context_, std::move(work), Qt::QueuedConnection);
}

QtScheduler::WaitId QtScheduler::PostAfter(std::int64_t ms, std::function<void()> work) {
  const std::int64_t clamped =
      std::clamp<std::int64_t>(ms, 0, std::numeric_limits<std::int64_t>::max() / 1'000'000 - 1);
  const WaitId id = next_++;
  Wait& wait = waits_[id];
  wait.dueNs = clock_.nsecsElapsed() + clamped * 1'000'000;
  wait.work = std::move(work);
  wait.timerId = Arm(wait.dueNs);
  byTimer_[wait.timerId] = id;
  return id;
}

void QtScheduler::Cancel(WaitId id) {
  const auto it = waits_.find(id);
  if (it == waits_.end()) return;
  timers_.killTimer(it->second.timerId);
  byTimer_.erase(it->second.timerId);
  waits_.erase(it);
}

int QtScheduler::Arm(std::int64_t dueNs) {
  const std::int64_t leftNs = std::max<std::int64_t>(0, dueNs - clock_.nsecsElapsed());
  // Rounded up: a timer never asked to fire before the deadline. Longer
  // than Qt's range, it fires at the range's end and is armed again.
  const std::int64_t ms =
      std::min<std::int64_t>((leftNs + 999'999) / 1'000'000, std::numeric_limits<int>::max());
  return timers_.startTimer(std::chrono::milliseconds(ms), Qt::PreciseTimer);
}

void QtScheduler::Timers::timerEvent(QTimerEvent* event) { owner_.Fire(event->timerId()); }

void QtScheduler::Fire(int timerId) {
  timers_.killTimer(timerId);
  const auto byTimer = byTimer_.find(timerId);
  if (byTimer == byTimer_.end()) return;
  const WaitId id = byTimer->second;
  byTimer_.erase(byTimer);
  Wait& wait = waits_.at(id);
  if (!wait.due) {
    wait.due = clock_.nsecsElapsed() >= wait.dueNs;
    // Not yet due: armed for the rest. Just due: armed for the next turn,
    // after what the loop found ready alongside this timer.
    wait.timerId = wait.due ? timers_.startTimer(std::chrono::milliseconds(0), Qt::PreciseTimer)
                            : Arm(wait.dueNs);
    byTimer_[wait.timerId] = id;
    return;
  }
  std::function<void()> work = std::move(wait.work);
  waits_.erase(id);
  work();
}

}  // namespace zmt
