#pragma once
#include <cstdint>
#include <functional>

namespace zmt {

// Runs work later, from the event loop, after the current handler returned.
class Scheduler {
 public:
  // Names the work of one PostAfter until it has run or was cancelled; 0
  // names none.
  using WaitId = std::uint64_t;

  virtual ~Scheduler() = default;
  virtual void Post(std::function<void()> work) = 0;
  // Runs work once, never sooner than `ms` milliseconds from now by the
  // steady clock (a timer that fires early is armed again for the rest).
  // Work due while the loop is busy runs once the loop is free again.
  virtual WaitId PostAfter(std::int64_t ms, std::function<void()> work) = 0;
  // Drops the work of a PostAfter that has not run, and what it holds with
  // it, at once: a wait that lost its reason costs nothing until it would
  // have ended. An id that ran, was cancelled or is 0 is ignored.
  virtual void Cancel(WaitId id) = 0;
};

}  // namespace zmt
