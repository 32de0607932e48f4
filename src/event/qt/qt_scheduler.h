#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "event/scheduler.h"

namespace zmt {

// Posts work to the Qt event loop of the thread that made it. Work still
// waiting when the scheduler goes away is dropped with it, never run on the
// remains of the objects it refers to.
//
// A wait is a precise timer checked against the monotonic clock when it
// fires: Qt's default (coarse) timer may fire up to 5 % early, and a
// precise one may still come a millisecond short of a deadline counted in
// nanoseconds, so a timer that finds its deadline not yet reached is armed
// again for the rest. A wait that has reached its deadline runs one turn
// of the loop later: input that was ready by then (an answer that came
// while the loop was held up) is dispatched before the work that judges
// its absence, whichever order the loop activates timers and sockets in.
class QtScheduler : public Scheduler {
 public:
  QtScheduler();
  ~QtScheduler() override;
  QtScheduler(const QtScheduler&) = delete;
  QtScheduler& operator=(const QtScheduler&) = delete;

  void Post(std::function<void()> work) override;
  WaitId PostAfter(std::int64_t ms, std::function<void()> work) override;
  void Cancel(WaitId id) override;

  // Waits neither run nor cancelled.
  std::size_t Waiting() const { return waits_.size(); }

 private:
  class Timers : public QObject {
   public:
    explicit Timers(QtScheduler& owner) : owner_(owner) {}

   protected:
    void timerEvent(QTimerEvent* event) override;

   private:
    QtScheduler& owner_;
  };
  struct Wait {
    std::int64_t dueNs = 0;
    int timerId = 0;
    bool due = false;  // the deadline has passed; runs at the next fire
    std::function<void()> work;
  };

  void Fire(int timerId);
  // Starts a Qt timer for what is left until `dueNs`; its id.
  int Arm(std::int64_t dueNs);

  QObject context_;
  Timers timers_{*this};
  QElapsedTimer clock_;
  std::unordered_map<WaitId, Wait> waits_;
  std::unordered_map<int, WaitId> byTimer_;
  WaitId next_ = 1;
};

}  // namespace zmt
