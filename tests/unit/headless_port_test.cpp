// The headless port is the port core with a transport in memory: the rules
// core/port.h states for settings changed while open, and the safety of a
// handler that ends or replaces the link it was called from, hold here as
// they hold on Qt.
#include "link/headless/headless_port.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/headless/headless_form.h"
#include "core/errors.h"
#include "link/receive_queue.h"

namespace zmt {
namespace {

struct Rig {
  headless::HeadlessForm ui;
  std::unique_ptr<headless::HeadlessPort> port =
      std::make_unique<headless::HeadlessPort>(ui.loop, ui.guard);
  std::string received;

  Port::TriggerAvail Reader() {
    return [this](Port& cp, std::uint16_t count) {
      for (int i = 0; i < count; ++i) received += cp.ReadChar();
    };
  }
  void OpenTcp() {
    port->SetDeviceLayer(DeviceLayer::dlWinsock);
    port->SetWsAddress("10.0.0.7");
    port->SetWsPort("4001");
    port->SetOpen(true);
  }
  void OpenSerial(int comNumber) {
    port->SetDeviceLayer(DeviceLayer::dlWin32);
    port->SetComNumber(comNumber);
    port->SetOpen(true);
  }
};

struct AddressChange {
  const char* name;
  void (Port::*set)(const std::string&);
  std::string headless::HeadlessPort::*recorded;
  std::string before;
  friend void PrintTo(const AddressChange& c, std::ostream* os) { *os << c.name; }
};

class HeadlessPortAddress : public ::testing::TestWithParam<AddressChange> {};

TEST_P(HeadlessPortAddress, ChangingItWhileOpenRaisesAndKeepsTheLink) {
  const AddressChange& c = GetParam();
  Rig rig;
  rig.OpenTcp();
  try {
    (rig.port.get()->*c.set)("elsewhere");
    FAIL() << "no error";
  } catch (const PortOpenError& e) {
    EXPECT_EQ(e.Kind(), FailureKind::ChangedWhileOpen);
  }
  EXPECT_TRUE(rig.port->Open());
  EXPECT_EQ(rig.port.get()->*c.recorded, c.before);
  (rig.port.get()->*c.set)(c.before);  // the same value is no change
  rig.port->SetOpen(false);
  (rig.port.get()->*c.set)("elsewhere");  // closed: kept for the next open
  EXPECT_EQ(rig.port.get()->*c.recorded, "elsewhere");
}

INSTANTIATE_TEST_SUITE_P(Settings, HeadlessPortAddress,
                         ::testing::Values(AddressChange{"Address", &Port::SetWsAddress,
                                                         &headless::HeadlessPort::address,
                                                         "10.0.0.7"},
                                           AddressChange{"Port", &Port::SetWsPort,
                                                         &headless::HeadlessPort::port, "4001"}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(HeadlessPort, ANewComNumberWhileOpenReopensOnTheNewDevice) {
  Rig rig;
  rig.OpenSerial(1);
  rig.port->SetComNumber(1);  // the same number: the link stays as it is
  EXPECT_EQ(rig.port->opens, 1);
  rig.port->SetComNumber(2);
  EXPECT_TRUE(rig.port->Open());
  EXPECT_EQ(rig.port->closes, 1);
  EXPECT_EQ(rig.port->opens, 2);
  std::string told;
  rig.port->SetOnLinkLost([&](Port&, const LinkLoss& loss) { told = loss.description; });
  rig.port->VanishDevice();
  rig.ui.loop.RunPending();
  EXPECT_NE(told.find("COM2"), std::string::npos) << told;
}

TEST(HeadlessPort, ANewComNumberNamingNoDeviceClosesAndRaises) {
  Rig rig;
  rig.OpenSerial(1);
  EXPECT_THROW(rig.port->SetComNumber(9), PortOpenError);
  EXPECT_FALSE(rig.port->Open());
}

// Each link end the port may meet, ended from the test's side.
struct Loss {
  const char* name;
  void (headless::HeadlessPort::*lose)();
  friend void PrintTo(const Loss& c, std::ostream* os) { *os << c.name; }
};

class HeadlessPortLoss : public ::testing::TestWithParam<Loss> {};

TEST_P(HeadlessPortLoss, ALossHandlerMayFreeThePortWhileItsLinkIsStillBeingFreed) {
  Rig rig;
  rig.port->SetOnTriggerAvail(rig.Reader());
  rig.OpenTcp();
  rig.port->Receive("ab");
  rig.port->Receive("late", 50);  // due after the port is gone
  int told = 0;
  rig.port->SetOnLinkLost([&](Port&, const LinkLoss&) {
    ++told;
    rig.port.reset();
  });
  rig.ui.loop.RunPending();
  ((*rig.port).*GetParam().lose)();
  rig.ui.loop.Advance(100);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(rig.port, nullptr);
  EXPECT_EQ(rig.received, "ab");
}

TEST_P(HeadlessPortLoss, ALossHandlerMayOpenTheLinkAgain) {
  Rig rig;
  rig.port->SetOnTriggerAvail(rig.Reader());
  rig.OpenTcp();
  rig.port->SetOnLinkLost([&](Port& cp, const LinkLoss&) { cp.SetOpen(true); });
  ((*rig.port).*GetParam().lose)();
  rig.ui.loop.RunPending();
  ASSERT_TRUE(rig.port->Open());
  rig.port->Receive("again");
  rig.ui.loop.RunPending();
  EXPECT_EQ(rig.received, "again");
  EXPECT_EQ(rig.port->opens, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, HeadlessPortLoss,
    ::testing::Values(Loss{"Dropped", &headless::HeadlessPort::DropConnection},
                      Loss{"Refused", &headless::HeadlessPort::RefuseConnection},
                      Loss{"Vanished", &headless::HeadlessPort::VanishDevice},
                      Loss{"NotResolved", &headless::HeadlessPort::FailNameLookup}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(HeadlessPort, ADataHandlerMayReplaceTheLinkItWasCalledFrom) {
  Rig rig;
  rig.port->SetOnTriggerAvail([&](Port& cp, std::uint16_t count) {
    for (int i = 0; i < count; ++i) rig.received += cp.ReadChar();
    if (rig.received == "a") {
      cp.SetOpen(false);
      cp.SetOpen(true);
    }
  });
  rig.OpenTcp();
  rig.port->Receive("a");
  rig.port->Receive("b", 10);
  rig.ui.loop.Advance(20);
  EXPECT_EQ(rig.received, "ab");
  EXPECT_EQ(rig.port->opens, 2);
  EXPECT_EQ(rig.port->closes, 1);
}

// However the bytes reached it, the data handler may free the port: what
// ran the handler touches nothing of the port once it has returned.
TEST(HeadlessPort, ADataHandlerMayFreeThePort) {
  const std::string burst(3 * ReceiveQueue::kMaxOffer, 'x');
  struct Case {
    const char* name;
    int freeAt;  // the offer whose handler frees the port
    std::function<void(Rig&, Port::TriggerAvail)> deliver;
  };
  const auto arriving = [&](Rig& rig, Port::TriggerAvail handler) {
    rig.port->SetOnTriggerAvail(std::move(handler));
    rig.port->Receive(burst);
  };
  const std::vector<Case> cases = {
      {"inside the device's own call", 1, arriving},
      {"a later piece, from the loop", 2, arriving},
      {"at once, for measurements", 2,
       [&](Rig& rig, Port::TriggerAvail handler) {
         rig.port->SetOnTriggerAvail(std::move(handler));
         rig.port->ReceiveNow(burst);
       }},
      {"what a dropped link left", 1,
       [&](Rig& rig, Port::TriggerAvail handler) {
         rig.port->Receive(burst);  // waits with the device: no handler yet
         rig.ui.loop.RunPending();
         rig.port->SetOnTriggerAvail(std::move(handler));
         rig.port->DropConnection();
       }},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.OpenTcp();
    int offers = 0;
    c.deliver(rig, [&rig, &offers, freeAt = c.freeAt](Port& cp, std::uint16_t count) {
      std::string read;
      cp.ReadInto(read, count);
      if (++offers == freeAt) rig.port.reset();
    });
    rig.ui.loop.Advance(100);
    EXPECT_EQ(offers, c.freeAt) << c.name;
    EXPECT_EQ(rig.port, nullptr) << c.name;
  }
}

}  // namespace
}  // namespace zmt
