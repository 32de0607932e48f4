// The headless port is the port core with a transport in memory: the
// clauses of core/port.h hold here as they hold on Qt (the shared table in
// support/port_contract.h, on both of its layers), and it records what the
// console set and ends its links the ways the tests ask.
#include "link/headless/headless_port.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/headless/headless_form.h"
#include "core/errors.h"
#include "link/receive_queue.h"
#include "support/port_contract.h"

namespace zmt {
namespace {

// The port in memory on one layer; the device's end is the port's own
// recorder and its staged arrivals and ends.
class HeadlessPortMaker : public test_support::PortMaker {
 public:
  explicit HeadlessPortMaker(test_support::LinkKind link) : link_(link) {}

  test_support::LinkKind Kind() const override { return link_; }
  std::unique_ptr<Port> NewPort() override {
    auto port = std::make_unique<Tracked>(*this);
    port_ = port.get();
    port->SetDeviceLayer(link_.layer);
    port->SetComNumber(1);
    port->SetWsAddress(Address());
    port->SetWsPort(PortName());
    return port;
  }
  std::string Address() const override { return "10.0.0.7"; }
  std::string PortName() const override { return "4001"; }
  bool Connect(Port& port) override {
    port.SetOpen(true);
    return port.Open();
  }
  bool AcceptAgain() override { return port_ && port_->Open(); }
  void UseDevice(int) override {}  // one memory stands for every device
  void Send(const std::string& bytes) override { port_->Receive(bytes); }
  std::string Received(std::size_t) override {
    std::string all;
    for (const auto& text : port_->written) all += text;
    return all;
  }
  void End() override {
    // After what was sent before, as a device's end comes.
    ui_.loop.Post([this] {
      if (!port_) return;
      if (link_.layer == DeviceLayer::dlWin32) {
        port_->VanishDevice();
      } else {
        port_->DropConnection();
      }
    });
  }
  std::optional<int> Opens() const override { return port_->opens; }
  std::optional<int> Closes() const override { return port_->closes; }
  bool RunUntil(const std::function<bool()>& done) override {
    for (int ms = 0; ms < 60000 && !done(); ++ms) ui_.loop.Advance(1);
    return done();
  }
  void Settle() override { ui_.loop.Advance(100); }
  void RunNested() override { ui_.loop.Advance(100); }

 private:
  // Lets the maker know when a clause has let its port go.
  class Tracked : public headless::HeadlessPort {
   public:
    explicit Tracked(HeadlessPortMaker& maker)
        : HeadlessPort(maker.ui_.loop, maker.ui_.guard), maker_(maker) {}
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    ~Tracked() override {
      if (maker_.port_ == this) maker_.port_ = nullptr;
    }

   private:
    HeadlessPortMaker& maker_;
  };

  test_support::LinkKind link_;
  headless::HeadlessForm ui_;
  headless::HeadlessPort* port_ = nullptr;
};

constexpr test_support::LinkKind kSerial{"Serial", DeviceLayer::dlWin32, true};
constexpr test_support::LinkKind kTcp{"Tcp", DeviceLayer::dlWinsock, true};

struct Case {
  test_support::LinkKind link;
  test_support::PortClause clause;
  friend void PrintTo(const Case& c, std::ostream* os) {
    *os << c.link.name << " " << c.clause.name;
  }
};

// Each clause on each layer it holds for.
std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const auto& link : {kSerial, kTcp}) {
    for (const auto& clause : test_support::PortClausesFor(link)) cases.push_back({link, clause});
  }
  return cases;
}

class HeadlessPortContract : public ::testing::TestWithParam<Case> {};

TEST_P(HeadlessPortContract, KeepsTheClause) {
  HeadlessPortMaker make(GetParam().link);
  EXPECT_EQ(GetParam().clause.check(make), "");
}

INSTANTIATE_TEST_SUITE_P(Contract, HeadlessPortContract, ::testing::ValuesIn(Cases()),
                         [](const auto& testInfo) {
                           return std::string(testInfo.param.link.name) + "_" +
                                  testInfo.param.clause.name;
                         });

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
};

struct AddressChange {
  const char* name;
  void (Port::*set)(const std::string&);
  std::string headless::HeadlessPort::*recorded;
  std::string before;
  friend void PrintTo(const AddressChange& c, std::ostream* os) { *os << c.name; }
};

class HeadlessPortAddress : public ::testing::TestWithParam<AddressChange> {};

// What the tests read back of the console's settings is what the port kept.
TEST_P(HeadlessPortAddress, RecordsOnlyWhatThePortKept) {
  const AddressChange& c = GetParam();
  Rig rig;
  rig.OpenTcp();
  EXPECT_THROW((rig.port.get()->*c.set)("elsewhere"), PortOpenError);
  EXPECT_EQ(rig.port.get()->*c.recorded, c.before);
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

// The ends of a link only the memory stages on an open port (the shared
// clauses end it as a device does: a dropped connection, a vanished device).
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
    ::testing::Values(Loss{"Refused", &headless::HeadlessPort::RefuseConnection},
                      Loss{"NotResolved", &headless::HeadlessPort::FailNameLookup}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// However the bytes reached it, the data handler may free the port: what
// ran the handler touches nothing of the port once it has returned.
TEST(HeadlessPort, ADataHandlerMayFreeThePort) {
  const std::string burst(3 * ReceiveQueue::kMaxOffer, 'x');
  struct Delivery {
    const char* name;
    int freeAt;  // the offer whose handler frees the port
    std::function<void(Rig&, Port::TriggerAvail)> deliver;
  };
  const auto arriving = [&](Rig& rig, Port::TriggerAvail handler) {
    rig.port->SetOnTriggerAvail(std::move(handler));
    rig.port->Receive(burst);
  };
  const std::vector<Delivery> cases = {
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
  for (const Delivery& c : cases) {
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
