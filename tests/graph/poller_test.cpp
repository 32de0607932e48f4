// The repetition of Küldés on the virtual clock.
#include "graph/poller.h"

#include <gtest/gtest.h>

#include <vector>

#include "event/headless/headless_loop.h"

namespace zmt {
namespace {

// The poller holds a callback that captures this, so a Presses must stay where it was built. The
// loop is declared before the poller because the poller is built on it and must be destroyed
// first. A press records its time before running during, so a press that moves the clock is still
// listed at its start.
struct Presses {
  headless::HeadlessLoop loop;
  std::vector<std::int64_t> at;
  std::function<void()> during;  // what a press does besides being counted
  Poller poller{loop, [this] {
                  at.push_back(loop.Now());
                  if (during) during();
                }};
};

TEST(Poller, PressesAtOnceThenEveryIntervalUntilStopped) {
  Presses p;
  p.poller.Start(1000);
  EXPECT_TRUE(p.at.empty());  // not inside the operator's click
  p.loop.Advance(3500);
  // The first press is due at 0 but waits for the loop to run; the fifth would come at 4000, past
  // the 3500 advanced.
  EXPECT_EQ(p.at, (std::vector<std::int64_t>{0, 1000, 2000, 3000}));
  p.poller.Stop();
  EXPECT_EQ(p.loop.Pending(), 0u) << "the next press's wait goes with the stop";
  p.loop.Advance(10'000);
  EXPECT_EQ(p.at.size(), 4u);
  EXPECT_FALSE(p.poller.Running());
}

TEST(Poller, CountsTheIntervalFromThePressReturning) {
  Presses p;
  // A press that waits 300 ms (a box open, its nested loop running).
  p.during = [&] { p.loop.Advance(300); };
  p.poller.Start(1000);
  p.loop.Advance(3000);
  // Each press takes 300 ms and the 1000 ms wait starts after it: 0 + 300 + 1000 = 1300, then 1300
  // + 300 + 1000 = 2600.
  EXPECT_EQ(p.at, (std::vector<std::int64_t>{0, 1300, 2600}));
}

TEST(Poller, StoppedInsideAPressItPressesNoMore) {
  Presses p;
  p.during = [&] {
    if (p.at.size() == 2) p.poller.Stop();
  };
  p.poller.Start(500);
  p.loop.Advance(5000);
  EXPECT_EQ(p.at, (std::vector<std::int64_t>{0, 500}));
}

TEST(Poller, StopAndStartInsideAPressKeepsOneChain) {
  Presses p;
  p.during = [&] {
    if (p.at.size() == 2) {
      p.poller.Stop();
      p.poller.Start(200);
    }
  };
  p.poller.Start(1000);
  p.loop.Advance(1500);
  // Started inside the press at 1000, the poller does not press again at once but waits the new
  // 200 ms. A leftover of the first chain would show as an extra time in this list.
  EXPECT_EQ(p.at, (std::vector<std::int64_t>{0, 1000, 1200, 1400}));
}

TEST(Poller, ARestartVoidsThePressAlreadyDue) {
  Presses p;
  p.poller.Start(1000);
  p.loop.Advance(500);  // pressed at 0, next due at 1000
  p.poller.Stop();
  p.poller.Start(1000);  // pressed at 500, next at 1500
  p.loop.Advance(1200);
  // The press due at 1000 from the first start is missing, because the second start presses at 500
  // and counts its own 1000 ms from there.
  EXPECT_EQ(p.at, (std::vector<std::int64_t>{0, 500, 1500}));
}

TEST(Poller, IntervalIsKeptWithinItsRange) {
  Presses p;
  p.poller.Start(1);
  EXPECT_EQ(p.poller.Interval(), Poller::kMinInterval);
  p.loop.Advance(250);
  EXPECT_EQ(p.at, (std::vector<std::int64_t>{0, 100, 200}));
  p.poller.Start(99'000'000);  // running: the next press waits the new interval
  EXPECT_EQ(p.poller.Interval(), Poller::kMaxInterval);
}

TEST(Poller, AFailingPressEndsTheRepetition) {
  Presses p;
  p.during = [] { throw std::runtime_error("box"); };
  p.poller.Start(100);
  // The exception passes through the loop to its caller. The press was counted before it threw,
  // hence the one entry below.
  EXPECT_THROW(p.loop.RunPending(), std::runtime_error);
  EXPECT_FALSE(p.poller.Running());
  p.loop.Advance(1000);
  EXPECT_EQ(p.at.size(), 1u);
}

TEST(Poller, WorkLeftBehindByAPollerGoneDoesNothing) {
  headless::HeadlessLoop loop;
  int presses = 0;
  {
    // The loop outlives this poller, which is destroyed after its first press, when the next would
    // be due at 100. Advancing to 1000 must not reach the dead object.
    Poller poller(loop, [&] { ++presses; });
    poller.Start(100);
    loop.RunPending();
  }
  loop.Advance(1000);
  EXPECT_EQ(presses, 1);
}

}  // namespace
}  // namespace zmt
