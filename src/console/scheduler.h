#pragma once
#include <functional>

namespace zmt {

// Runs work later, from the event loop, after the current handler returned.
class Scheduler {
 public:
  virtual ~Scheduler() = default;
  virtual void Post(std::function<void()> work) = 0;
};

}  // namespace zmt
