#pragma once
#include <QObject>

#include "event/scheduler.h"

namespace zmt {

// Posts work to the Qt event loop of the thread that made it. Work still
// waiting when the scheduler goes away is dropped with it, never run on the
// remains of the objects it refers to.
class QtScheduler : public Scheduler {
 public:
  void Post(std::function<void()> work) override;
  void PostAfter(std::int64_t ms, std::function<void()> work) override;

 private:
  QObject context_;
};

}  // namespace zmt
