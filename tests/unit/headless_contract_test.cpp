// The toolkit behaviours the console relies on, kept by the headless
// controls, loop and port: the same contract the Qt controls keep, so the
// hardest cases of service mode (boxes open while data and timers go on)
// can be run without Qt and without sleeping.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "console/headless/headless_form.h"
#include "link/headless/headless_port.h"

namespace zmt {
namespace {

struct Rig {
  headless::HeadlessForm ui;
  headless::HeadlessPort port{ui.loop, ui.guard};
  std::string received;  // what the data handler read

  Rig() {
    port.SetOnTriggerAvail([this](Port& cp, std::uint16_t count) {
      for (int i = 0; i < count; ++i) received += cp.ReadChar();
    });
    port.SetOpen(true);
  }
};

TEST(HeadlessContract, DataArrivesWhileBoxesAreOpenTwoDeep) {
  Rig rig;
  auto& box = rig.ui.box;
  std::vector<std::string> seenInBoxes;
  box.WhenShown("first", [&] {
    rig.ui.loop.Advance(100);
    seenInBoxes.push_back(rig.received);
    box.Show(MessageKind::Warning, "second");
    seenInBoxes.push_back(rig.received);
  });
  box.WhenShown("second", box.OpenFor(1000));
  rig.port.Receive("SS\r\n", 50);
  rig.port.Receive("N\r\n", 500);

  box.Show(MessageKind::Warning, "first");

  EXPECT_EQ(seenInBoxes, (std::vector<std::string>{"SS\r\n", "SS\r\nN\r\n"}));
  EXPECT_EQ(rig.ui.loop.Now(), 1100);
  EXPECT_EQ(box.open, 0);
}

TEST(HeadlessContract, TheOperatorCannotUseTheWindowWhileABoxIsOpen) {
  Rig rig;
  int clicks = 0;
  rig.ui.btnSend.SetOnClick([&] { ++clicks; });
  rig.ui.cbCmd.AddItem("a");
  rig.ui.box.whileOpen = [&](const auto&) {
    rig.ui.btnSend.Click();
    rig.ui.chkCom.Click();
    rig.ui.cbCmd.Pick(0);
  };
  rig.ui.box.Show(MessageKind::Warning, "x");
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(rig.ui.chkCom.Checked());
  EXPECT_EQ(rig.ui.cbCmd.ItemIndex(), -1);
  rig.ui.btnSend.Click();
  EXPECT_EQ(clicks, 1);
}

TEST(HeadlessContract, ATimerFiresWhileABoxIsOpenButNeverInsideItsOwnHandler) {
  Rig rig;
  auto& tmr0 = rig.ui.tmr0;  // 100 ms
  auto& tmr1 = rig.ui.tmr1;  // 6000 ms
  std::vector<std::int64_t> ticks;
  std::vector<std::int64_t> timeouts;
  tmr0.SetOnTimer([&] { ticks.push_back(rig.ui.loop.Now()); });
  tmr1.SetOnTimer([&] {
    timeouts.push_back(rig.ui.loop.Now());
    if (timeouts.size() == 1) rig.ui.box.Show(MessageKind::Warning, "Az eszköz nem található!");
  });
  rig.ui.box.WhenShown("Az eszköz nem található!", rig.ui.box.OpenFor(13000));
  tmr1.SetEnabled(true);
  tmr0.SetEnabled(true);

  rig.ui.loop.Advance(6000);
  // The box opened at 6000 and stays until 19000: tmr1 fell due at 12000 and
  // 18000 meanwhile, but fires again only once its handler has returned.
  EXPECT_EQ(timeouts, (std::vector<std::int64_t>{6000, 19000}));
  EXPECT_EQ(ticks.size(), 190u);  // tmr0 went on ticking under the box
  rig.ui.loop.Advance(6000);
  EXPECT_EQ(timeouts.back(), 25000);
}

TEST(HeadlessContract, EventsDueAtTheSameMomentRunInTheOrderTheyWereArmed) {
  Rig rig;
  std::vector<std::string> order;
  rig.ui.tmr0.SetOnTimer([&] { order.push_back("tmr0"); });
  rig.ui.tmr1.SetOnTimer([&] { order.push_back("tmr1"); });
  // As a service request does: the timeout first, then the progress tick.
  rig.ui.tmr1.SetEnabled(true);
  rig.ui.tmr0.SetEnabled(true);
  rig.port.Receive("x", 6000);
  rig.ui.loop.Advance(5999);
  order.clear();
  rig.ui.loop.Advance(1);
  // tmr1 was armed at 0; tmr0 was re-armed at 5900; the data was posted later.
  EXPECT_EQ(order, (std::vector<std::string>{"tmr1", "tmr0"}));
  EXPECT_EQ(rig.received, "x");
}

TEST(HeadlessContract, ACancelledWaitNeverRunsAndIsGoneAtOnce) {
  Rig rig;
  headless::HeadlessLoop& loop = rig.ui.loop;
  std::vector<int> ran;
  const auto first = loop.PostAfter(1000, [&] { ran.push_back(1); });
  loop.PostAfter(1000, [&] { ran.push_back(2); });
  const std::size_t before = loop.Pending();
  loop.Cancel(first);
  EXPECT_EQ(loop.Pending(), before - 1);
  loop.Cancel(first);  // twice, or after it ran: nothing
  loop.Cancel(0);
  loop.Advance(1000);
  EXPECT_EQ(ran, std::vector<int>{2});
}

TEST(HeadlessContract, AnErrorInsideDataDeliveryReachesTheReporter) {
  Rig rig;
  std::string seen;
  rig.port.SetOnTriggerAvail([&](Port& cp, std::uint16_t count) {
    seen += cp.ReadChar();
    if (seen == "a") throw std::runtime_error("'x' is not a valid integer value");
    for (int i = 1; i < count; ++i) seen += cp.ReadChar();
  });
  rig.port.Receive("ab");
  rig.ui.loop.RunPending();
  ASSERT_EQ(rig.ui.presenter.presented.size(), 1u);
  EXPECT_NE(rig.ui.presenter.presented[0].find("'x' is not a valid integer value"),
            std::string::npos);
  // The byte read stays consumed; the unread one waits for the next event.
  EXPECT_EQ(rig.port.Waiting(), 1u);
  rig.port.Receive("c");
  rig.ui.loop.RunPending();
  EXPECT_EQ(seen, "abc");
}

TEST(HeadlessContract, BytesAreOfferedInBoundedPiecesAndUnreadBytesWaitForNewOnes) {
  Rig rig;
  std::vector<int> counts;
  bool hold = true;
  rig.port.SetOnTriggerAvail([&](Port& cp, std::uint16_t count) {
    counts.push_back(count);
    if (hold) return;
    for (int i = 0; i < count; ++i) rig.received += cp.ReadChar();
  });
  rig.port.Receive(std::string(100000, 'x'));
  rig.ui.loop.RunPending();
  EXPECT_EQ(counts, (std::vector<int>{static_cast<int>(ReceiveQueue::kMaxOffer)}));
  hold = false;
  rig.port.Receive("!");
  rig.ui.loop.RunPending();
  EXPECT_EQ(std::accumulate(counts.begin() + 1, counts.end(), 0), 100001);
  EXPECT_TRUE(std::all_of(counts.begin(), counts.end(),
                          [](int c) { return c <= static_cast<int>(ReceiveQueue::kMaxOffer); }));
  EXPECT_EQ(rig.received, std::string(100000, 'x') + "!");
}

// A connection that drops while many bytes wait: they are all offered, and
// the loss is told after the last, never inside the data handler (not even
// while it holds a box open). Other losses drop what waits; a handler that
// stops reading does not hold the loss back; the operator's close ends both
// the offers and the report.
TEST(HeadlessContract, ADroppedConnectionsWaitingBytesAreOfferedBeforeTheLoss) {
  enum class Handler { ReadsAll, StopsReading, OpensABox, ClosesTheLink };
  struct Case {
    void (headless::HeadlessPort::*lose)();
    Handler handler;
    std::vector<std::size_t> lostAt;  // bytes read when each loss was told
    std::size_t received;
  };
  const std::size_t piece = ReceiveQueue::kMaxOffer;
  const auto drop = &headless::HeadlessPort::DropConnection;
  for (const Case& c :
       {Case{drop, Handler::ReadsAll, {10 * piece}, 10 * piece},
        Case{drop, Handler::StopsReading, {2 * piece}, 2 * piece},
        Case{drop, Handler::OpensABox, {10 * piece}, 10 * piece},
        Case{drop, Handler::ClosesTheLink, {}, 2 * piece},
        Case{&headless::HeadlessPort::VanishDevice, Handler::ReadsAll, {piece}, piece}}) {
    Rig rig;
    int depth = 0;
    rig.ui.box.stayOpenMs = 100;
    rig.port.SetOnTriggerAvail([&](Port& cp, std::uint16_t count) {
      if (c.handler == Handler::StopsReading && rig.received.size() >= 2 * piece) return;
      ++depth;
      for (int i = 0; i < count; ++i) rig.received += cp.ReadChar();
      if (rig.received.size() == piece) (rig.port.*c.lose)();
      if (c.handler == Handler::OpensABox && rig.received.size() == piece) {
        rig.ui.box.Show(MessageKind::Warning, "x");
      }
      if (c.handler == Handler::ClosesTheLink && rig.received.size() == 2 * piece) {
        rig.port.SetOpen(false);
      }
      --depth;
    });
    std::vector<std::size_t> lostAt;
    rig.port.SetOnLinkLost([&](Port&, const LinkLoss&) {
      EXPECT_EQ(depth, 0) << "told inside the data handler";
      lostAt.push_back(rig.received.size());
    });
    rig.port.Receive(std::string(10 * piece, 'x'));
    rig.ui.loop.Advance(1000);
    EXPECT_EQ(lostAt, c.lostAt);
    EXPECT_EQ(rig.received.size(), c.received);
    EXPECT_FALSE(rig.port.Open());
  }
}

TEST(HeadlessContract, ReadingAtOnceTakesWhatCharacterReadsWouldAndLeavesTheRest) {
  Rig rig;
  std::vector<std::size_t> taken;
  rig.port.SetOnTriggerAvail([&](Port& cp, std::uint16_t) {
    taken.push_back(cp.ReadInto(rig.received, rig.received.empty() ? 3 : 100));
    if (rig.received.size() == 3) rig.received += cp.ReadChar();
  });
  rig.port.Receive("abcdef");
  rig.ui.loop.RunPending();
  EXPECT_EQ(rig.received, "abcd");
  EXPECT_EQ(rig.port.Waiting(), 2u);
  rig.port.Receive("g");
  rig.ui.loop.RunPending();
  EXPECT_EQ(rig.received, "abcdefg");
  EXPECT_EQ(taken, (std::vector<std::size_t>{3, 3}));  // never more than waits
}

TEST(HeadlessContract, TheDataHandlerIsNotReEnteredByBytesArrivingInsideIt) {
  Rig rig;
  int depth = 0;
  int deepest = 0;
  rig.port.SetOnTriggerAvail([&](Port& cp, std::uint16_t count) {
    deepest = std::max(deepest, ++depth);
    for (int i = 0; i < count; ++i) rig.received += cp.ReadChar();
    if (rig.received == "a") rig.ui.box.Show(MessageKind::Warning, "x");
    --depth;
  });
  rig.ui.box.stayOpenMs = 100;
  rig.port.Receive("a");
  rig.port.Receive("b", 50);
  rig.ui.loop.Advance(200);
  EXPECT_EQ(rig.received, "ab");
  EXPECT_EQ(deepest, 1);
}

}  // namespace
}  // namespace zmt
