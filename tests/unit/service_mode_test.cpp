// Service mode on the virtual clock: every state and transition, and the
// sequences that need time, nesting or a box left open.
#include "protocol/service_mode.h"

#include <gtest/gtest.h>

#include "core/colours.h"
#include "core/texts.h"
#include "protocol/service_frame.h"
#include "support/headless_console.h"

namespace zmt {
namespace {

using test_support::HeadlessConsole;

// The length is given because the last byte, the address 0, is a NUL: without it the string would
// end after eight bytes and no comparison with a sent frame could match.
const std::string kFrame0("\x5A\x13\xB7\x2C\x91\x6E\xD4\x38\x00", 9);

// The box and the device can disagree: LeftByDevice is ticked but not active, ActiveUnticked the
// reverse. Outstanding and Abandoned both wait for an answer, ticked and unticked. The order must
// match the array in Name.
enum class State { Off, Outstanding, Active, LeftByDevice, ActiveUnticked, Abandoned };
// Tick and Untick are the same click, named for the direction it takes from the state at hand.
// Timeout and Tmr1Expiry are the same six seconds, with and without a request still waiting.
enum class Event { Tick, Untick, SS, SR, N, ProgressTick, Timeout, Tmr1Expiry, LinkClosed };

const char* Name(State s) {
  static const char* names[] = {"off",          "outstanding",    "active",
                                "leftByDevice", "activeUnticked", "abandoned"};
  return names[static_cast<int>(s)];
}
// Indexed by the enum's value, so both lists change together. The names of SS, SR and N are also
// the very lines Apply sends as the device, so renaming one changes the test's input.
const char* Name(Event e) {
  static const char* names[] = {"tick",         "untick",  "SS",         "SR",        "N",
                                "progressTick", "timeout", "tmr1Expiry", "linkClosed"};
  return names[static_cast<int>(e)];
}

// A console with the TCP link open, ready for service mode.
struct ServiceConsole : HeadlessConsole {
  ServiceConsole() { ui.chkTcp.Click(); }
  void Status(const char* line) {
    // Adds the line end a device sends, then runs the loop's pending work, so the caller can check
    // the effect as soon as this returns.
    port.Receive(std::string(line) + "\r\n");
    ui.loop.RunPending();
  }
  // Reaches a state by the events an operator and a device would cause.
  void Enter(State state) {
    switch (state) {
      case State::Off:
        break;
      case State::Outstanding:
        ui.chkService.Click();
        break;
      case State::Active:
        ui.chkService.Click();
        Status("SS");
        break;
      case State::LeftByDevice:
        // Goes through Active, since N has this effect only after a confirmation: the table has N
        // leaving an outstanding request as it is.
        Enter(State::Active);
        Status("N");
        break;
      case State::ActiveUnticked:
        // No request was made: the device's own SS makes service mode active while the box stays
        // unticked.
        Status("SS");
        break;
      case State::Abandoned:
        ui.chkService.Click();
        ui.chkService.Click();
        break;
    }
    // Forgets what the way here wrote and showed, so a test sees only the effects of its own
    // event; entering Active, for one, sends a request.
    port.written.clear();
    ui.box.shown.clear();
  }
  void Apply(Event event) {
    switch (event) {
      case Event::Tick:
      case Event::Untick:
        ui.chkService.Click();
        break;
      case Event::SS:
      case Event::SR:
      case Event::N:
        Status(Name(event));
        break;
      case Event::ProgressTick:
        // One period of tmr0, the step by which the progress bar moves.
        ui.loop.Advance(100);
        break;
      case Event::Timeout:
      case Event::Tmr1Expiry:
        // Enter does not advance the clock itself, so six seconds from here reach the deadline of
        // a request made there.
        ui.loop.Advance(6000);
        break;
      case Event::LinkClosed:
        // The constructor opened the link, so this click asks to close it. An abandoned request
        // refuses that, and the link stays open.
        ui.chkTcp.Click();
        break;
    }
  }
};

// The columns of the state table.
void ExpectServiceState(ServiceConsole& console, State state, bool green) {
  const auto& ui = console.ui;
  const TForm1& form = *console.form;
  const bool ticked =
      state == State::Outstanding || state == State::Active || state == State::LeftByDevice;
  EXPECT_EQ(ui.chkService.Checked(), ticked);
  EXPECT_EQ(form.WaitingForService, state == State::Outstanding || state == State::Abandoned);
  EXPECT_EQ(form.ServiceActive, state == State::Active || state == State::ActiveUnticked);
  EXPECT_EQ(ui.tmr0.Enabled(), state == State::Outstanding);
  // Confirmed, tmr1 runs out by itself; an abandoned request keeps its deadline.
  if (state != State::Active && state != State::LeftByDevice && state != State::ActiveUnticked) {
    EXPECT_EQ(ui.tmr1.Enabled(), state == State::Outstanding || state == State::Abandoned);
  }
  // A request blocks sending for as long as it waits for its answer, even after the operator has
  // unticked the box.
  EXPECT_EQ(ui.btnSend.Enabled(), state != State::Outstanding && state != State::Abandoned);
  EXPECT_EQ(ui.pb1.Visible(), state == State::Outstanding);
  // The colour is passed in because the state alone does not settle it: a tick in ActiveUnticked
  // leads to Outstanding with the indicator still green.
  EXPECT_EQ(ui.shpService.BrushColour(), green ? kIndicatorOn : kIndicatorOff);
  // Tag is the guard that makes chkService swallow a click. It must be clear at rest, so tests
  // that end with it set check their fields one by one instead of calling this.
  EXPECT_EQ(ui.chkService.Tag(), 0);
}

// One row of the table: enter `from`, apply `event`, then expect `to` and the effects. The last
// two fields have defaults, so a row names them only where the box ends disabled or a warning
// appears.
struct Transition {
  State from;
  Event event;
  State to;
  bool green;                        // shpService afterwards
  std::vector<std::string> written;  // what went to the device
  bool boxEnabled = true;            // chkService afterwards
  std::vector<std::string> warnings = {};
};

// GoogleTest finds this by the argument's type and prints a failing row as, say, "active + untick"
// rather than as raw bytes.
void PrintTo(const Transition& t, std::ostream* os) {
  *os << Name(t.from) << " + " << Name(t.event);
}

class ServiceTransitions : public ::testing::TestWithParam<Transition> {};

TEST_P(ServiceTransitions, LeadToTheNextStateWithTheirEffects) {
  const Transition& t = GetParam();
  ServiceConsole console;
  console.Enter(t.from);
  console.Apply(t.event);
  ExpectServiceState(console, t.to, t.green);
  // Compares the whole list, so an extra frame or a missing one fails the row as well as a wrong
  // one.
  EXPECT_EQ(console.port.written, t.written);
  EXPECT_EQ(console.ui.chkService.Enabled(), t.boxEnabled);
  std::vector<std::string> warnings;
  for (const auto& shown : console.ui.box.shown) warnings.push_back(shown.text);
  EXPECT_EQ(warnings, t.warnings);
}

using S = State;
using E = Event;
const std::vector<std::string> kNothing;
const std::vector<std::string> kRequest{kFrame0};
const std::vector<std::string> kNorm{":NORM;"};

// Closing the link disables the box but leaves the service state as it was, except in Abandoned,
// where the close is refused and the box stays enabled. Only Active + Untick sends :NORM;, since
// in LeftByDevice the device has already gone.
INSTANTIATE_TEST_SUITE_P(
    Table, ServiceTransitions,
    ::testing::Values(
        Transition{S::Off, E::Tick, S::Outstanding, false, kRequest},
        Transition{S::Off, E::SS, S::ActiveUnticked, true, kNothing},
        Transition{S::Off, E::SR, S::ActiveUnticked, true, kNothing},
        Transition{S::Off, E::N, S::Off, false, kNothing},
        Transition{S::Off, E::LinkClosed, S::Off, false, kNothing, false},
        Transition{S::Outstanding, E::ProgressTick, S::Outstanding, false, kNothing},
        Transition{S::Outstanding, E::SS, S::Active, true, kNothing},
        Transition{S::Outstanding, E::N, S::Outstanding, false, kNothing},
        Transition{
            S::Outstanding, E::Timeout, S::Off, false, kNothing, true, {texts::kDeviceNotFound}},
        Transition{S::Outstanding, E::Untick, S::Abandoned, false, kNothing},
        Transition{S::Active, E::Untick, S::Off, false, kNorm},
        Transition{S::Active, E::SS, S::Active, true, kNothing},
        Transition{S::Active, E::N, S::LeftByDevice, false, kNothing},
        Transition{S::Active, E::Tmr1Expiry, S::Active, true, kNothing},
        Transition{S::Active, E::LinkClosed, S::Active, true, kNothing, false},
        Transition{S::LeftByDevice, E::Untick, S::Off, false, kNothing},
        Transition{S::LeftByDevice, E::SR, S::Active, true, kNothing},
        Transition{S::LeftByDevice, E::N, S::LeftByDevice, false, kNothing},
        Transition{S::LeftByDevice, E::Tmr1Expiry, S::LeftByDevice, false, kNothing},
        Transition{S::LeftByDevice, E::LinkClosed, S::LeftByDevice, false, kNothing, false},
        Transition{S::ActiveUnticked, E::Tick, S::Outstanding, true, kRequest},
        Transition{S::ActiveUnticked, E::N, S::Off, false, kNothing},
        Transition{S::ActiveUnticked, E::SS, S::ActiveUnticked, true, kNothing},
        Transition{S::ActiveUnticked, E::LinkClosed, S::ActiveUnticked, true, kNothing, false},
        Transition{S::Abandoned, E::Tick, S::Outstanding, false, kRequest},
        Transition{S::Abandoned, E::SS, S::ActiveUnticked, true, kNothing},
        Transition{S::Abandoned, E::N, S::Abandoned, false, kNothing},
        Transition{S::Abandoned, E::Timeout, S::Off, false, kNothing},            // silently
        Transition{S::Abandoned, E::LinkClosed, S::Abandoned, false, kNothing}),  // refused
    [](const auto& testInfo) {
      // Makes names such as off_tick. GoogleTest wants them unique and of letters, digits and
      // underscores only, so a pair of state and event can stand in the table just once.
      return std::string(Name(testInfo.param.from)) + "_" + Name(testInfo.param.event);
    });

TEST(ServiceMode, TheTimeoutComesSixSecondsAfterTheRequestNotAfterTheLastTick) {
  ServiceConsole console;
  auto& ui = console.ui;
  ui.chkService.Click();
  EXPECT_EQ(ui.pb1.Max(), 60);
  ui.loop.Advance(5999);
  EXPECT_TRUE(ui.box.shown.empty());
  // Ticks at 100, 200 and so on up to 5900 ms make 59. The bar would be full at 60, the moment the
  // request times out.
  EXPECT_EQ(ui.pb1.Position(), 59);
  ui.loop.Advance(1);
  ASSERT_EQ(ui.box.shown.size(), 1u);
  EXPECT_EQ(ui.box.shown[0].text, texts::kDeviceNotFound);
}

TEST(ServiceMode, AConfirmedRequestStillExpiresAtSixSecondsAndOnlyStopsItsTimer) {
  ServiceConsole console;
  auto& ui = console.ui;
  ui.chkService.Click();
  ui.loop.Advance(2000);
  console.Status("SS");
  // The confirmation does not stop tmr1: it still runs to six seconds after the request, here 2000
  // + 4000 ms, and then only switches itself off.
  EXPECT_TRUE(ui.tmr1.Enabled());
  ui.loop.Advance(4000);
  EXPECT_FALSE(ui.tmr1.Enabled());
  EXPECT_TRUE(ui.box.shown.empty());
  EXPECT_TRUE(console.form->ServiceActive);
}

TEST(ServiceMode, TheBarShowsFullPastItsMaximumUntilHidden) {
  ServiceConsole console;
  console.ui.chkService.Click();
  console.form->WaitingForService = false;  // so the timeout only stops its timer
  console.ui.loop.Advance(6500);
  // 6500 ms at one step per 100 ms is 65, though the maximum is 60: the position is not held at
  // the maximum.
  EXPECT_EQ(console.ui.pb1.Position(), 65);
  EXPECT_TRUE(console.ui.pb1.Visible());
}

TEST(ServiceMode, ATimeoutWithTheAddressMadeInvalidWarnsTwiceAndLeavesTheGuardSet) {
  ServiceConsole console;
  auto& ui = console.ui;
  ui.chkService.Click();
  ui.loop.Advance(3000);
  // The address was good when the request went out and turns bad while it waits, so the timeout
  // meets an address it cannot use.
  ui.edtMachineID.SetText("abc");
  // Keeps the first warning open for 500 ms of virtual time, during which the timers go on running
  // beneath it.
  ui.box.WhenShown(texts::kBadMachineId, ui.box.OpenFor(500));

  ui.loop.Advance(3000);

  // The order counts: the complaint about the address comes first, and the timeout's own message
  // follows once that box is closed.
  ASSERT_EQ(ui.box.shown.size(), 2u);
  EXPECT_EQ(ui.box.shown[0].text, texts::kBadMachineId);
  EXPECT_EQ(ui.box.shown[1].text, texts::kDeviceNotFound);
  EXPECT_EQ(ui.chkService.Tag(), 1);
  EXPECT_FALSE(ui.chkService.Checked());
  // tmr0 ticked under the first warning and started tmr1 again; it runs out
  // with no effect.
  EXPECT_TRUE(ui.tmr1.Enabled());
  ui.loop.Advance(6000);
  EXPECT_FALSE(ui.tmr1.Enabled());
  EXPECT_EQ(ui.box.shown.size(), 2u);
  // The next tick is swallowed by the guard: no request.
  ui.edtMachineID.SetText("0");
  // Clears the request sent at the start, so the check for an empty list below speaks only of the
  // next click.
  console.port.written.clear();
  ui.chkService.Click();
  EXPECT_TRUE(ui.chkService.Checked());
  // Swallowing the click uses the guard up: the box is ticked with no request behind it, and a
  // later click acts again.
  EXPECT_EQ(ui.chkService.Tag(), 0);
  EXPECT_TRUE(console.port.written.empty());
}

TEST(ServiceMode, AConfirmationWhileTheNotFoundWarningIsOpenTakesEffect) {
  ServiceConsole console;
  auto& ui = console.ui;
  ui.chkService.Click();
  // Runs while the box is open, inside the Advance below that led to the timeout, so the device's
  // answer arrives before the timeout handling has returned.
  ui.box.WhenShown(texts::kDeviceNotFound, [&] {
    console.port.Receive("SS\r\n", 200);
    ui.loop.Advance(1000);
  });
  ui.loop.Advance(6000);
  // The request had already failed and the box is unticked, so the late SS counts as the device
  // entering service mode by itself.
  ExpectServiceState(console, State::ActiveUnticked, true);
}

TEST(ServiceMode, UntickingDuringTheRequestThenALateSsLeavesTheBoxUnticked) {
  ServiceConsole console;
  auto& ui = console.ui;
  ui.chkService.Click();
  ui.loop.Advance(1000);
  ui.chkService.Click();
  EXPECT_FALSE(ui.chkCom.Checked());
  ui.chkCom.Click();  // refused while the request is outstanding
  EXPECT_FALSE(ui.chkCom.Checked());
  console.Status("SS");
  ExpectServiceState(console, State::ActiveUnticked, true);
  // Only the first request went out: neither the untick nor the late confirmation sent anything to
  // the device.
  EXPECT_EQ(console.port.written, std::vector<std::string>{kFrame0});
}

// Nothing answers a request the operator left: it ends at its own deadline,
// six seconds after it was written, without a box, and the link can be
// closed and its address edited again.
TEST(ServiceMode, AnAbandonedRequestEndsSilentlyAtItsOwnDeadline) {
  ServiceConsole console;
  auto& ui = console.ui;
  ui.chkService.Click();
  ui.loop.Advance(4000);
  ui.chkService.Click();
  // 4000 + 1999 is one millisecond short of the deadline. Unticking at 4 s neither ended the wait
  // nor started it anew.
  ui.loop.Advance(1999);
  ExpectServiceState(console, State::Abandoned, false);
  ui.loop.Advance(1);
  ExpectServiceState(console, State::Off, false);
  EXPECT_TRUE(ui.box.shown.empty());

  // The same click is refused while the request waits; here it must close the link, give the
  // address fields back and turn the indicator off.
  ui.chkTcp.Click();
  EXPECT_FALSE(console.port.Open());
  EXPECT_TRUE(ui.edtTCP.Enabled());
  EXPECT_TRUE(ui.edtPort.Enabled());
  EXPECT_EQ(ui.shpTCP.BrushColour(), kIndicatorOff);
  // Neither the untick nor the silent end sends :NORM;, as the device never confirmed service
  // mode.
  EXPECT_EQ(console.port.written, std::vector<std::string>{kFrame0});
}

// A tick refused while the left request waits: its deadline, passing while
// the refusal's warning is open, still ends it silently, though the box is
// ticked until the warning is closed.
TEST(ServiceMode, AnAbandonedRequestEndsSilentlyUnderARefusedTick) {
  ServiceConsole console;
  auto& ui = console.ui;
  ui.chkService.Click();
  ui.loop.Advance(1000);
  ui.chkService.Click();
  ui.edtMachineID.SetText("abc");
  // The refused tick comes at 1 s and its warning stays until 7 s, so the old request's deadline
  // at 6 s falls while the box is open.
  ui.box.WhenShown(texts::kBadMachineId, ui.box.OpenFor(6000));
  ui.chkService.Click();
  // The one box is the refusal's own: no "not found" warning was added for the request that ended
  // beneath it.
  ASSERT_EQ(ui.box.shown.size(), 1u);
  EXPECT_EQ(ui.box.shown[0].text, texts::kBadMachineId);
  ExpectServiceState(console, State::Off, false);
}

// The old deadline belongs to the old request: a new one waits its six seconds.
TEST(ServiceMode, ARequestAfterAnAbandonedOneWaitsItsOwnSixSeconds) {
  ServiceConsole console;
  auto& ui = console.ui;
  ui.chkService.Click();
  ui.loop.Advance(1000);
  ui.chkService.Click();
  ui.loop.Advance(2000);
  ui.chkService.Click();  // at 3 s
  // Now 8999 ms in all. The first request's deadline at 6000 has passed without touching the
  // second, whose own is at 9000.
  ui.loop.Advance(5999);
  ExpectServiceState(console, State::Outstanding, false);
  EXPECT_TRUE(ui.box.shown.empty());
  ui.loop.Advance(1);
  ASSERT_EQ(ui.box.shown.size(), 1u);
  EXPECT_EQ(ui.box.shown[0].text, texts::kDeviceNotFound);
  ExpectServiceState(console, State::Off, false);
}

// A confirmation before the deadline has its designed effect, which the
// deadline then leaves alone.
TEST(ServiceMode, AConfirmationOfAnAbandonedRequestOutlivesItsDeadline) {
  ServiceConsole console;
  auto& ui = console.ui;
  ui.chkService.Click();
  ui.chkService.Click();
  ui.loop.Advance(5000);
  console.Status("SS");
  ExpectServiceState(console, State::ActiveUnticked, true);
  // Reaches the six seconds of the abandoned request. Its timer stops, but the service mode
  // confirmed at 5 s stays active and no box appears.
  ui.loop.Advance(1000);
  ExpectServiceState(console, State::ActiveUnticked, true);
  EXPECT_FALSE(ui.tmr1.Enabled());
  EXPECT_TRUE(ui.box.shown.empty());
}

TEST(ServiceMode, ARequestReconnectsATcpLinkThePeerClosed) {
  ServiceConsole console;
  // The box for the link is still ticked, but the connection beneath it is gone. The request must
  // open it again before writing, or the frame would be lost.
  console.port.DropConnection();
  console.ui.chkService.Click();
  EXPECT_TRUE(console.port.Open());
  EXPECT_EQ(console.port.written, std::vector<std::string>{kFrame0});
}

struct AddressCase {
  const char* text;
  // An int rather than a byte, so that -1 lies outside 0 to 255 and can mark a refused text.
  int byte;  // -1: invalid
};

TEST(ServiceMode, MachineAddressTexts) {
  // A sign, a leading blank and hexadecimal with $ or 0x are accepted; a trailing blank is not.
  // "$FF" and "255" give the same byte, and 256 is the first value too large.
  const AddressCase cases[] = {{"0", 0},    {"255", 255}, {"+7", 7},  {"$FF", 255}, {"0x10", 16},
                               {"-0", 0},   {" 7", 7},    {"13", 13}, {"256", -1},  {"-1", -1},
                               {"abc", -1}, {"", -1},     {"7 ", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A new console for each text, so a guard, a warning or a request from one case cannot reach
    // the next.
    ServiceConsole console;
    console.ui.edtMachineID.SetText(c.text);
    console.ui.chkService.Click();
    if (c.byte < 0) {
      ASSERT_EQ(console.ui.box.shown.size(), 1u);
      EXPECT_EQ(console.ui.box.shown[0].text, texts::kBadMachineId);
      EXPECT_FALSE(console.ui.chkService.Checked());
      // The guard is free again after the refusal, so the operator's next tick with a corrected
      // address makes a real request.
      EXPECT_EQ(console.ui.chkService.Tag(), 0);
      EXPECT_TRUE(console.port.written.empty());
      EXPECT_FALSE(console.ui.tmr0.Enabled());
    } else {
      ASSERT_EQ(console.port.written.size(), 1u);
      EXPECT_EQ(console.port.written[0],
                ServiceRequestFrame(kDefaultAccessCode, static_cast<std::uint8_t>(c.byte)));
    }
  }
}

TEST(ServiceMode, AnUntickWithAnInvalidAddressLeavesTheDeviceInServiceModeAndTheGuardSet) {
  ServiceConsole console;
  console.Enter(State::Active);
  // 300 does not fit in the address byte. Leaving service mode checks the address too, so the
  // untick sends no :NORM; and the device is not told to leave.
  console.ui.edtMachineID.SetText("300");
  console.ui.chkService.Click();
  EXPECT_FALSE(console.ui.chkService.Checked());
  EXPECT_TRUE(console.form->ServiceActive);
  EXPECT_EQ(console.ui.chkService.Tag(), 1);
  EXPECT_TRUE(console.port.written.empty());
  // The next tick is swallowed and returns the console to service active.
  console.ui.chkService.Click();
  ExpectServiceState(console, State::Active, true);
  EXPECT_TRUE(console.port.written.empty());
}

TEST(ServiceFrame, EveryAddressByteGoesOutUnchangedAfterTheCode) {
  // All 256 values, among them those that are a NUL, a line end or a semicolon in text: none may
  // be dropped, escaped or doubled in the frame.
  for (int address = 0; address <= 255; ++address) {
    const std::string frame =
        ServiceRequestFrame(kDefaultAccessCode, static_cast<std::uint8_t>(address));
    ASSERT_EQ(frame.size(), 9u);
    EXPECT_EQ(frame.substr(0, 8), kFrame0.substr(0, 8));
    // Without the cast a signed char would turn addresses from 128 up into negative numbers: 200
    // would read as -56.
    EXPECT_EQ(static_cast<std::uint8_t>(frame[8]), address);
  }
}

TEST(ServiceFrame, TheAccessCodeIsSixteenHexadecimalDigits) {
  EXPECT_EQ(ParseAccessCode("5A13B72C916ED438"), kDefaultAccessCode);
  EXPECT_EQ(ParseAccessCode("5a13b72c916ed438"), kDefaultAccessCode);
  // The second text has 15 digits and the third 17. The last four have the right length of 16, so
  // they are refused for a single character that is no hexadecimal digit.
  for (const char* bad : {"", "5A13B72C916ED43", "5A13B72C916ED4380", "5A13B72C916ED43G",
                          "5A 13B72C916ED43", "$A13B72C916ED438", "0x13B72C916ED438"}) {
    EXPECT_FALSE(ParseAccessCode(bad)) << bad;
  }
  // No setting gives the default code, but a wrong one gives none: a mistyped code is not quietly
  // replaced by the default.
  EXPECT_EQ(AccessCodeSetting(std::nullopt), kDefaultAccessCode);
  EXPECT_FALSE(AccessCodeSetting(std::string("xyz")));
}

struct CodeSetting {
  const char* name;
  std::string ini;                       // the settings file, empty: none
  std::optional<std::string> frameCode;  // the first 8 bytes sent; none: refused
};

TEST(ServiceAccessCode, ComesFromTheSettingsFileOrIsRefusedWhenWrong) {
  // A missing section falls back to the default, while a key with an empty value counts as wrong.
  // Expected codes are built with an explicit length of 8, as one starts with a NUL.
  const CodeSetting cases[] = {
      {"no file", "", kFrame0.substr(0, 8)},
      {"no section", "[COMMUNICATION]\nMACHINEID=0\n", kFrame0.substr(0, 8)},
      {"own code", "[SERVICE]\nACCESSCODE=00FF0D0A3A3B2A01\n",
       std::string("\x00\xFF\x0D\x0A\x3A\x3B\x2A\x01", 8)},
      {"lower case, blanks", "[service]\naccesscode =  0102030405060708 \n",
       std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},
      {"too short", "[SERVICE]\nACCESSCODE=5A13B72C\n", std::nullopt},
      {"empty", "[SERVICE]\nACCESSCODE=\n", std::nullopt},
      {"not hexadecimal", "[SERVICE]\nACCESSCODE=5A13B72C916ED43Z\n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessConsole console(c.ini, !c.ini.empty());
    console.ui.chkTcp.Click();
    console.ui.chkService.Click();
    if (c.frameCode) {
      ASSERT_EQ(console.port.written.size(), 1u);
      // The address is 0, and its byte is added by count because "\0" as plain text would add
      // nothing.
      EXPECT_EQ(console.port.written[0], *c.frameCode + std::string(1, '\0'));
      EXPECT_TRUE(console.ui.box.shown.empty());
    } else {
      EXPECT_TRUE(console.port.written.empty());
      ASSERT_EQ(console.ui.box.shown.size(), 1u);
      EXPECT_EQ(console.ui.box.shown[0].text, texts::kBadAccessCode);
      EXPECT_FALSE(console.ui.chkService.Checked());
      // A refusal over the code leaves nothing behind: box unticked, guard clear, no request
      // waiting, so the next tick starts afresh.
      EXPECT_EQ(console.ui.chkService.Tag(), 0);
      EXPECT_FALSE(console.form->WaitingForService);
    }
  }
}

TEST(ServiceAccessCode, IsNeitherShownNorWrittenBack) {
  const std::string ini =
      "[SERVICE]\r\nACCESSCODE=0102030405060708\r\n[COMMUNICATION]\r\nMACHINEID=0\r\n";
  HeadlessConsole console(ini, true);
  console.ui.form.Close();
  ASSERT_TRUE(console.ui.form.Closed());
  // Position 0 means the section is still at the top of the file after closing, with its case,
  // line ends and digits unchanged.
  EXPECT_EQ(console.dir.Read("zmtteszt.ini").find("[SERVICE]\r\nACCESSCODE=0102030405060708\r\n"),
            0u);
  // Nothing the operator sees holds it.
  for (const auto& text : {console.ui.edtRecieve.Text(), console.ui.edtMachineID.Text()}) {
    EXPECT_EQ(text.find("0102030405060708"), std::string::npos);
  }
}

TEST(ServiceAccessCode, AWrongCodeDoesNotStopLeavingServiceMode) {
  ServiceConsole console;
  console.Enter(State::Active);
  // The form now holds no code, as after a wrong setting. Leaving needs only :NORM;, which does
  // not carry it, so the operator can still end service mode.
  console.form->ServiceAccessCode.reset();
  console.ui.chkService.Click();
  EXPECT_EQ(console.port.written, kNorm);
  EXPECT_TRUE(console.ui.box.shown.empty());
}

}  // namespace
}  // namespace zmt
