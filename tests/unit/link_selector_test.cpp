// "Soros port" and "TCP/IP": opening, switching and closing the link.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/colours.h"
#include "core/failure.h"
#include "core/texts.h"
#include "support/headless_console.h"

namespace zmt {
namespace {

using test_support::HeadlessConsole;

enum class Link { None, Serial, Tcp };

void ExpectLinkState(HeadlessConsole& console, Link link) {
  const auto& ui = console.ui;
  EXPECT_EQ(ui.chkCom.Checked(), link == Link::Serial);
  EXPECT_EQ(ui.chkTcp.Checked(), link == Link::Tcp);
  EXPECT_EQ(ui.shpCom.BrushColour(), link == Link::Serial ? kIndicatorOn : kIndicatorOff);
  EXPECT_EQ(ui.shpTCP.BrushColour(), link == Link::Tcp ? kIndicatorOn : kIndicatorOff);
  EXPECT_EQ(ui.cbCom.Enabled(), link != Link::Serial);
  EXPECT_EQ(ui.cbBaud.Enabled(), link != Link::Serial);
  EXPECT_EQ(ui.edtTCP.Enabled(), link != Link::Tcp);
  EXPECT_EQ(ui.edtPort.Enabled(), link != Link::Tcp);
  EXPECT_EQ(ui.chkService.Enabled(), link != Link::None);
  EXPECT_EQ(console.port.Open(), link != Link::None);
  if (link != Link::None) {
    EXPECT_EQ(console.port.GetDeviceLayer(),
              link == Link::Serial ? DeviceLayer::dlWin32 : DeviceLayer::dlWinsock);
  }
}

TEST(LinkSelector, TickingSerialOpensThePortWithTheChosenSettings) {
  const struct {
    int com;
    int baud;
    int comNumber;
    std::int32_t rate;
  } cases[] = {{0, 0, 1, 600}, {3, 10, 4, 115200}, {1, 4, 2, 9600}};
  for (const auto& c : cases) {
    HeadlessConsole console;
    console.ui.cbCom.Pick(c.com);
    console.ui.cbBaud.Pick(c.baud);
    console.ui.chkCom.Click();
    EXPECT_EQ(console.port.comNumber, c.comNumber);
    EXPECT_EQ(console.port.baud, c.rate);
    ExpectLinkState(console, Link::Serial);
  }
}

TEST(LinkSelector, TickingTcpOpensThePortWithTheTypedAddressAndPort) {
  HeadlessConsole console;
  console.ui.edtTCP.SetText("device.local");
  console.ui.edtPort.SetText("telnet");
  console.ui.chkTcp.Click();
  EXPECT_EQ(console.port.address, "device.local");
  EXPECT_EQ(console.port.port, "telnet");
  ExpectLinkState(console, Link::Tcp);
}

TEST(LinkSelector, SwitchingClosesTheOldLinkFirst) {
  HeadlessConsole console;
  console.ui.chkTcp.Click();
  console.ui.chkCom.Click();
  EXPECT_EQ(console.port.closes, 1);
  EXPECT_EQ(console.port.opens, 2);
  ExpectLinkState(console, Link::Serial);

  console.ui.chkTcp.Click();
  EXPECT_EQ(console.port.closes, 2);
  ExpectLinkState(console, Link::Tcp);
}

TEST(LinkSelector, UntickingClosesTheLink) {
  for (bool serial : {true, false}) {
    HeadlessConsole console;
    auto& box = serial ? console.ui.chkCom : console.ui.chkTcp;
    box.Click();
    box.Click();
    ExpectLinkState(console, Link::None);
    EXPECT_EQ(console.port.closes, 1);
  }
}

struct OpenFailure {
  const char* name;
  Link before;
  bool tickSerial;
  std::function<void(HeadlessConsole&)> arrange;
  const char* message;
};

void PrintTo(const OpenFailure& f, std::ostream* os) { *os << f.name; }

class LinkOpenFailure : public ::testing::TestWithParam<OpenFailure> {};

TEST_P(LinkOpenFailure, ShowsItsMessageAndEndsWithNoLink) {
  const OpenFailure& f = GetParam();
  HeadlessConsole console;
  if (f.before == Link::Serial) console.ui.chkCom.Click();
  if (f.before == Link::Tcp) console.ui.chkTcp.Click();
  f.arrange(console);
  auto& box = f.tickSerial ? console.ui.chkCom : console.ui.chkTcp;
  bool tickedWhileShown = false;
  console.ui.box.whileOpen = [&](const auto&) { tickedWhileShown = box.Checked(); };

  box.Click();

  ASSERT_EQ(console.ui.box.shown.size(), 1u);
  EXPECT_EQ(console.ui.box.shown[0].kind, MessageKind::Error);
  // The design's sentence, then what was opened and why it failed.
  const std::string& text = console.ui.box.shown[0].text;
  EXPECT_EQ(text.substr(0, text.find('\n')), f.message);
  EXPECT_GT(text.size(), text.find('\n') + 1);
  EXPECT_TRUE(tickedWhileShown);
  ExpectLinkState(console, Link::None);
  EXPECT_TRUE(console.ui.presenter.presented.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkOpenFailure,
    ::testing::Values(
        OpenFailure{"serialRefused", Link::None, true,
                    [](HeadlessConsole& c) { c.port.failOpen = true; }, texts::kSerialOpenFailed},
        OpenFailure{"noComSelected", Link::None, true,
                    [](HeadlessConsole& c) { c.ui.cbCom.SetItemIndex(-1); },
                    texts::kSerialOpenFailed},
        OpenFailure{"noBaudSelected", Link::None, true,
                    [](HeadlessConsole& c) { c.ui.cbBaud.SetItemIndex(-1); },
                    texts::kSerialOpenFailed},
        OpenFailure{"tcpRefused", Link::None, false,
                    [](HeadlessConsole& c) { c.port.failOpen = true; }, texts::kTcpOpenFailed},
        OpenFailure{"tcpAfterSerialIsNotReopened", Link::Serial, false,
                    [](HeadlessConsole& c) { c.port.failOpen = true; }, texts::kTcpOpenFailed},
        OpenFailure{"serialAfterTcp", Link::Tcp, true,
                    [](HeadlessConsole& c) { c.port.failOpen = true; }, texts::kSerialOpenFailed}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// What the box says below its first line, for each reason a serial port
// fails: the device, and the way out where there is one.
TEST(LinkSelector, ASerialFailureNamesTheDeviceAndTheFix) {
  struct Case {
    FailureKind kind;
    std::vector<std::string> says;
  } cases[] = {
      {FailureKind::PermissionDenied,
       {texts::kSerialPermission, "dialout", "sudo usermod -aG dialout $USER", "bejelentkezés"}},
      {FailureKind::Busy, {texts::kSerialBusy}},
      {FailureKind::NotFound, {texts::kSerialNotFound, "[PORTS]", "/dev/serial/by-id/"}},
      {FailureKind::Other, {texts::kSystemSays, "refused"}},
  };
  for (const auto& c : cases) {
    HeadlessConsole console;
    console.ui.cbCom.Pick(1);
    console.port.failOpen = true;
    console.port.failKind = c.kind;
    console.ui.chkCom.Click();
    ASSERT_EQ(console.ui.box.shown.size(), 1u);
    const std::string& text = console.ui.box.shown[0].text;
    EXPECT_EQ(text.rfind(std::string(texts::kSerialOpenFailed) + "\n" + texts::kFailedDevice +
                             "COM2 (COM 2)\n",
                         0),
              0u)
        << text;
    for (const auto& part : c.says) EXPECT_NE(text.find(part), std::string::npos) << part;
  }
}

TEST(LinkSelector, ARequestOutstandingRefusesEveryLinkChange) {
  HeadlessConsole console;
  console.ui.chkTcp.Click();
  console.form->WaitingForService = true;

  console.ui.chkCom.Click();  // tick refused
  console.ui.chkTcp.Click();  // untick refused: the link stays open
  EXPECT_FALSE(console.ui.chkCom.Checked());
  EXPECT_FALSE(console.ui.chkTcp.Checked());
  EXPECT_TRUE(console.port.Open());
  EXPECT_EQ(console.ui.shpTCP.BrushColour(), kIndicatorOn);
  EXPECT_FALSE(console.ui.edtTCP.Enabled());
  EXPECT_TRUE(console.ui.chkService.Enabled());
  EXPECT_EQ(console.port.opens, 1);
  EXPECT_EQ(console.port.closes, 0);

  // Once the request has ended, ticking the same box again matches the display
  // to the still open link without touching the port.
  console.form->WaitingForService = false;
  console.ui.chkTcp.Click();
  ExpectLinkState(console, Link::Tcp);
  EXPECT_EQ(console.port.opens, 1);
  EXPECT_EQ(console.port.closes, 0);
}

TEST(LinkSelector, UntickingTheLinkInServiceModeLeavesTheServiceBoxTickedButDisabled) {
  HeadlessConsole console;
  auto& ui = console.ui;
  ui.chkCom.Click();
  ui.chkService.Click();
  console.port.Receive("SS\r\n");
  ui.loop.RunPending();
  console.port.written.clear();  // the service request

  ui.chkCom.Click();

  EXPECT_TRUE(ui.chkService.Checked());
  EXPECT_FALSE(ui.chkService.Enabled());
  EXPECT_EQ(ui.shpService.BrushColour(), kIndicatorOn);
  EXPECT_TRUE(console.form->ServiceActive);
  EXPECT_TRUE(ui.btnSend.Enabled());
  EXPECT_TRUE(console.port.written.empty());  // no ":NORM;"
  ExpectLinkState(console, Link::None);

  ui.chkTcp.Click();  // the box comes back with its tick
  EXPECT_TRUE(ui.chkService.Enabled());
  EXPECT_TRUE(ui.chkService.Checked());
}

// A link that ends by itself, with the service mode in each of the states it
// may be in: what the window shows afterwards and what it said.
enum class Service { Off, Outstanding, Active };

struct Loss {
  const char* name;
  Link link;
  Service service;
  LinkLoss::Kind kind;
  const char* boxFirstLine;  // nullptr: no box
};

void PrintTo(const Loss& l, std::ostream* os) { *os << l.name; }

class LinkLosses : public ::testing::TestWithParam<Loss> {};

TEST_P(LinkLosses, ShowTheLinkAsItIs) {
  const Loss& l = GetParam();
  HeadlessConsole console;
  auto& ui = console.ui;
  (l.link == Link::Serial ? ui.chkCom : ui.chkTcp).Click();
  if (l.service != Service::Off) ui.chkService.Click();
  if (l.service == Service::Active) {
    console.port.Receive("SS\r\n");
    ui.loop.RunPending();
  }
  switch (l.kind) {
    case LinkLoss::Kind::SerialDeviceGone:
      console.port.VanishDevice();
      break;
    case LinkLoss::Kind::TcpNotConnected:
      console.port.RefuseConnection();
      break;
    case LinkLoss::Kind::TcpDropped:
      console.port.DropConnection();
      break;
    case LinkLoss::Kind::TcpNameNotResolved:
      console.port.FailNameLookup();
      break;
  }
  ui.loop.RunPending();

  if (l.boxFirstLine) {
    ASSERT_EQ(ui.box.shown.size(), 1u);
    const std::string& text = ui.box.shown[0].text;
    EXPECT_EQ(text.substr(0, text.find('\n')), l.boxFirstLine);
    EXPECT_EQ(ui.box.shown[0].kind, l.kind == LinkLoss::Kind::TcpNameNotResolved
                                        ? MessageKind::Error
                                        : MessageKind::Warning);
    // What was open, and why it ended.
    const std::string what = l.link == Link::Serial ? "COM1" : "127.0.0.1";
    EXPECT_NE(text.find(what), std::string::npos) << text;
    const char* why = l.link == Link::Serial                         ? texts::kSerialGone
                      : l.kind == LinkLoss::Kind::TcpNameNotResolved ? texts::kTcpHostNotFound
                                                                     : texts::kTcpRefused;
    EXPECT_NE(text.find(why), std::string::npos) << text;
  } else {
    EXPECT_TRUE(ui.box.shown.empty());
  }
  EXPECT_FALSE(console.port.Open());
  if (l.kind == LinkLoss::Kind::TcpNameNotResolved) {
    // As a failed open of "TCP/IP" leaves it, request or not.
    EXPECT_FALSE(ui.chkTcp.Checked());
    EXPECT_EQ(ui.shpTCP.BrushColour(), kIndicatorOff);
    EXPECT_TRUE(ui.edtTCP.Enabled());
    EXPECT_FALSE(ui.chkService.Enabled());
  } else if (l.link == Link::Serial) {
    // As the operator's untick of "Soros port" leaves it, request or not.
    EXPECT_FALSE(ui.chkCom.Checked());
    EXPECT_EQ(ui.shpCom.BrushColour(), kIndicatorOff);
    EXPECT_TRUE(ui.cbCom.Enabled());
    EXPECT_TRUE(ui.cbBaud.Enabled());
    EXPECT_FALSE(ui.chkService.Enabled());
  } else {
    // Shown down, the box still ticked, so the next request connects again.
    EXPECT_TRUE(ui.chkTcp.Checked());
    EXPECT_EQ(ui.shpTCP.BrushColour(), kIndicatorOff);
    EXPECT_FALSE(ui.edtTCP.Enabled());
    EXPECT_TRUE(ui.chkService.Enabled());
  }
  // The service mode keeps its state (its tick, its request, its indicator),
  // except that a request written to a TCP link that never came up went
  // nowhere: it ends with the link's warning, unticked, and no second box
  // follows at its timeout.
  const bool wentNowhere =
      l.service == Service::Outstanding && l.kind == LinkLoss::Kind::TcpNotConnected;
  EXPECT_EQ(ui.chkService.Checked(), l.service != Service::Off && !wentNowhere);
  EXPECT_EQ(console.form->WaitingForService, l.service == Service::Outstanding && !wentNowhere);
  EXPECT_EQ(ui.shpService.BrushColour(),
            l.service == Service::Active ? kIndicatorOn : kIndicatorOff);
  if (wentNowhere) {
    ui.loop.Advance(10000);
    EXPECT_EQ(ui.box.shown.size(), 1u);
    EXPECT_TRUE(ui.btnSend.Enabled());
    EXPECT_FALSE(ui.pb1.Visible());
    EXPECT_FALSE(console.port.Open());  // the untick did not connect again
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinkLosses,
    ::testing::Values(Loss{"serialGone", Link::Serial, Service::Off,
                           LinkLoss::Kind::SerialDeviceGone, texts::kSerialLinkLost},
                      Loss{"serialGoneDuringARequest", Link::Serial, Service::Outstanding,
                           LinkLoss::Kind::SerialDeviceGone, texts::kSerialLinkLost},
                      Loss{"serialGoneInServiceMode", Link::Serial, Service::Active,
                           LinkLoss::Kind::SerialDeviceGone, texts::kSerialLinkLost},
                      Loss{"tcpNotConnected", Link::Tcp, Service::Off,
                           LinkLoss::Kind::TcpNotConnected, texts::kTcpConnectFailed},
                      Loss{"tcpNotConnectedDuringARequest", Link::Tcp, Service::Outstanding,
                           LinkLoss::Kind::TcpNotConnected, texts::kTcpConnectFailed},
                      Loss{"tcpDropped", Link::Tcp, Service::Off, LinkLoss::Kind::TcpDropped,
                           nullptr},
                      Loss{"tcpDroppedInServiceMode", Link::Tcp, Service::Active,
                           LinkLoss::Kind::TcpDropped, nullptr}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(LinkSelector, AVanishedDeviceDuringARequestLeavesNothingLocked) {
  HeadlessConsole console;
  auto& ui = console.ui;
  ui.chkCom.Click();
  ui.chkService.Click();
  console.port.VanishDevice();
  ui.loop.Advance(6000);  // the warning, then "Az eszköz nem található!"
  ASSERT_EQ(ui.box.shown.size(), 2u);
  EXPECT_EQ(ui.box.shown[1].text, texts::kDeviceNotFound);
  ui.chkTcp.Click();
  ExpectLinkState(console, Link::Tcp);
}

TEST(LinkSelector, TheNextRequestConnectsADroppedTcpLinkAgainAndShowsItOpen) {
  HeadlessConsole console;
  auto& ui = console.ui;
  ui.chkTcp.Click();
  console.port.DropConnection();
  ui.loop.RunPending();
  EXPECT_EQ(ui.shpTCP.BrushColour(), kIndicatorOff);
  ui.chkService.Click();
  ExpectLinkState(console, Link::Tcp);
  EXPECT_EQ(console.port.opens, 2);
}

TEST(LinkSelector, ALossHeardOfAfterTheLinkWasOpenedAgainChangesNothing) {
  HeadlessConsole console;
  auto& ui = console.ui;
  ui.chkTcp.Click();
  console.port.DropConnection();
  ui.chkService.Click();  // connects again before the loss is heard of
  ui.loop.RunPending();
  ExpectLinkState(console, Link::Tcp);
  EXPECT_TRUE(ui.box.shown.empty());
}

// "TCP/IP" unticked while a request was outstanding leaves its link open;
// once the request has ended, ticking "Soros port" closes that link as its
// untick would and opens the serial one, so the window never shows one link
// while the port carries the other.
TEST(LinkSelector, TheOtherBoxClosesALinkARefusedUntickLeftOpen) {
  HeadlessConsole console;
  auto& ui = console.ui;
  ui.chkTcp.Click();
  ui.chkService.Click();
  ui.chkTcp.Click();      // refused: unticked, the link stays
  ui.loop.Advance(6000);  // "Az eszköz nem található!"
  ui.chkCom.Click();
  ExpectLinkState(console, Link::Serial);
  EXPECT_EQ(console.port.closes, 1);
  EXPECT_EQ(console.port.opens, 2);
}

}  // namespace
}  // namespace zmt
