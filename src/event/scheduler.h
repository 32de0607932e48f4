#pragma once
#include <cstdint>
#include <functional>

namespace zmt {

// Runs work later, from the event loop, after the current handler returned.
class Scheduler {
 public:
  virtual ~Scheduler() = default;
  virtual void Post(std::function<void()> work) = 0;
  // Runs work once `ms` milliseconds from now. There is no cancel: work that
  // may have lost its reason checks for it when it runs.
  virtual void PostAfter(std::int64_t ms, std::function<void()> work) = 0;
};

}  // namespace zmt
