// A write to the device that raises (the link ended, or the system refused
// the bytes): the error is reported, and the state it leaves is one the
// operator can leave by an ordinary action, never one that needs a restart.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/colours.h"
#include "support/headless_console.h"

namespace zmt {
namespace {

using test_support::HeadlessConsole;

const std::string kFrame0("\x5A\x13\xB7\x2C\x91\x6E\xD4\x38\x00", 9);

struct FailedWriteConsole : HeadlessConsole {
  FailedWriteConsole() { ui.chkTcp.Click(); }
  void Status(const char* line) {
    port.Receive(std::string(line) + "\r\n");
    ui.loop.RunPending();
  }
  void Confirm() {
    ui.chkService.Click();
    Status("SS");
  }
};

struct FailedWrite {
  const char* name;
  std::function<void(FailedWriteConsole&)> before;  // up to the write that fails
  std::function<void(FailedWriteConsole&)> write;   // the operator's action that writes
  // The state the failure leaves.
  bool serviceTicked;
  bool waiting;
  bool active;
  // The operator's way out, and what it puts on the wire.
  std::function<void(FailedWriteConsole&)> wayOut;
  std::vector<std::string> wayOutWrites;
};

void PrintTo(const FailedWrite& f, std::ostream* os) { *os << f.name; }

class FailedWrites : public ::testing::TestWithParam<FailedWrite> {};

TEST_P(FailedWrites, AreReportedAndLeaveAStateTheOperatorCanLeave) {
  const FailedWrite& f = GetParam();
  FailedWriteConsole console;
  auto& ui = console.ui;
  f.before(console);
  console.port.written.clear();
  ui.box.shown.clear();

  f.write(console);
  ui.loop.RunPending();

  ASSERT_EQ(ui.presenter.presented.size(), 1u);
  EXPECT_TRUE(console.port.written.empty());
  EXPECT_EQ(ui.chkService.Checked(), f.serviceTicked);
  EXPECT_EQ(console.form->WaitingForService, f.waiting);
  EXPECT_EQ(console.form->ServiceActive, f.active);
  EXPECT_FALSE(ui.tmr0.Enabled());
  EXPECT_FALSE(ui.pb1.Visible());
  ui.loop.Advance(10000);  // no timeout follows a request that never went out
  EXPECT_TRUE(ui.box.shown.empty());

  console.port.failWrite = false;
  f.wayOut(console);
  EXPECT_EQ(console.port.written, f.wayOutWrites);
  EXPECT_EQ(ui.presenter.presented.size(), 1u);
}

// The operator unticks "TCP/IP" during a request (refused: the link stays),
// then the peer drops the connection and the request times out: the link is
// closed and its box unticked, so the next click pass cannot reconnect.
void RequestOnAClosedUntickedLink(FailedWriteConsole& console) {
  auto& ui = console.ui;
  ui.chkService.Click();
  ui.chkTcp.Click();
  console.port.DropConnection();
  ui.loop.Advance(6000);  // "Az eszköz nem található!"
}

INSTANTIATE_TEST_SUITE_P(
    Table, FailedWrites,
    ::testing::Values(FailedWrite{
                          "requestOnAClosedLink",
                          RequestOnAClosedUntickedLink,
                          [](auto& c) { c.ui.chkService.Click(); },
                          true,
                          false,
                          false,
                          // The link box opens the link again, not refused; then a new request.
                          [](auto& c) {
                            c.ui.chkTcp.Click();
                            c.ui.chkService.Click();
                            c.ui.chkService.Click();
                          },
                          {kFrame0}},
                      FailedWrite{"requestRefusedBySystem",
                                  [](auto& c) { c.port.failWrite = true; },
                                  [](auto& c) { c.ui.chkService.Click(); },
                                  true,
                                  false,
                                  false,
                                  [](auto& c) {
                                    c.ui.chkService.Click();
                                    c.ui.chkService.Click();
                                  },
                                  {kFrame0}},
                      FailedWrite{"leaveRefusedBySystem",
                                  [](auto& c) {
                                    c.Confirm();
                                    c.port.failWrite = true;
                                  },
                                  [](auto& c) { c.ui.chkService.Click(); },
                                  false,
                                  false,
                                  true,
                                  // A new request, confirmed, then a leave that goes out.
                                  [](auto& c) {
                                    c.Confirm();
                                    c.ui.chkService.Click();
                                  },
                                  {kFrame0, ":NORM;"}},
                      // "TCP/IP" unticked during the request (refused), confirmed late,
                      // then the peer drops the connection: the click pass cannot reconnect.
                      FailedWrite{"leaveOnAClosedLink",
                                  [](auto& c) {
                                    c.ui.chkService.Click();
                                    c.ui.chkTcp.Click();
                                    c.Status("SS");
                                    c.port.DropConnection();
                                    c.ui.loop.RunPending();
                                  },
                                  [](auto& c) { c.ui.chkService.Click(); },
                                  false,
                                  false,
                                  true,
                                  [](auto& c) {
                                    c.ui.chkTcp.Click();
                                    c.Confirm();
                                    c.ui.chkService.Click();
                                  },
                                  {kFrame0, ":NORM;"}},
                      FailedWrite{"commandOnAClosedLink",
                                  [](auto& c) {
                                    c.Confirm();
                                    c.ui.cbCmd.Pick(5);  // GDN, no parameter
                                    c.ui.chkTcp.Click();
                                  },
                                  [](auto& c) { c.ui.btnSend.Click(); },
                                  true,
                                  false,
                                  true,
                                  [](auto& c) {
                                    c.ui.chkTcp.Click();
                                    c.ui.btnSend.Click();
                                  },
                                  {":GDN;"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace zmt
