#include "graph/poller.h"

#include <algorithm>

namespace zmt {

struct Poller::State {
  std::function<void()> press;
  bool running = false;
  bool pressing = false;
  // Each start begins a new round; work scheduled for an earlier one is void.
  std::uint64_t round = 0;
  std::int64_t interval = 1000;
  // The next press's wait, cancelled when the poller stops: a long
  // interval otherwise keeps the work queued long after it lost its reason.
  Scheduler::WaitId wait = 0;
};

Poller::Poller(Scheduler& scheduler, std::function<void()> press)
    : scheduler_(scheduler), state_(std::make_shared<State>()) {
  state_->press = std::move(press);
}

Poller::~Poller() { Stop(); }

void Poller::Start(std::int64_t intervalMs) {
  state_->interval = std::clamp(intervalMs, kMinInterval, kMaxInterval);
  if (state_->running) return;
  state_->running = true;
  ++state_->round;
  // A start inside a press leaves the rescheduling to that press.
  if (!state_->pressing) Schedule(0);
}

void Poller::Stop() {
  state_->running = false;
  ++state_->round;
  scheduler_.Cancel(state_->wait);
  state_->wait = 0;
}

bool Poller::Running() const { return state_->running; }
std::int64_t Poller::Interval() const { return state_->interval; }

namespace {

void Tick(Scheduler& scheduler, const std::weak_ptr<Poller::State>& weak, std::uint64_t round);

void ScheduleTick(Scheduler& scheduler, const std::shared_ptr<Poller::State>& state,
                  std::int64_t delay) {
  std::weak_ptr<Poller::State> weak = state;
  const std::uint64_t round = state->round;
  auto work = [&scheduler, weak, round] { Tick(scheduler, weak, round); };
  if (delay == 0) {
    scheduler.Post(std::move(work));
  } else {
    state->wait = scheduler.PostAfter(delay, std::move(work));
  }
}

void Tick(Scheduler& scheduler, const std::weak_ptr<Poller::State>& weak, std::uint64_t round) {
  const auto state = weak.lock();
  if (!state || !state->running || state->round != round) return;
  state->wait = 0;
  state->pressing = true;
  try {
    state->press();
  } catch (...) {
    // A press that fails would fail again at the next: the repetition ends.
    state->pressing = false;
    state->running = false;
    throw;
  }
  state->pressing = false;
  if (state->running) ScheduleTick(scheduler, state, state->interval);
}

}  // namespace

void Poller::Schedule(std::int64_t delay) { ScheduleTick(scheduler_, state_, delay); }

}  // namespace zmt
