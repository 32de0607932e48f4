#include "link/port_core.h"

#include <algorithm>
#include <utility>

#include "core/errors.h"

namespace zmt {

PortCore::~PortCore() {
  // No toolkit call here: the toolkit may be the part of the port already
  // gone. Nothing of the transport's own is running when its port is freed.
  serial_ = nullptr;
  if (transport_) transport_->Close();
}

// One call of a transport into the port; what ended meanwhile is freed once
// the outermost has returned, unless the console's handler freed the port
// inside the call.
class PortCore::TransportCall {
 public:
  explicit TransportCall(PortCore& port) : port_(port), alive_(port.alive_) {
    ++port_.transportCalls_;
  }
  ~TransportCall() {
    if (alive_.expired()) return;
    if (--port_.transportCalls_ == 0) port_.FreeRetired();
  }
  TransportCall(const TransportCall&) = delete;
  TransportCall& operator=(const TransportCall&) = delete;

 private:
  PortCore& port_;
  std::weak_ptr<int> alive_;
};

void PortCore::FailTcp(const Failure& why) const {
  throw PortOpenError(DescribeTcpFailure(address_, port_, why), why.kind);
}

void PortCore::FailSerial(const Failure& why) const {
  throw PortOpenError(DescribeSerialFailure(toolkit_.ShownComNumber(comNumber_),
                                            toolkit_.SerialPath(comNumber_), why),
                      why.kind);
}

std::string PortCore::DescribeLoss(LinkLoss::Kind kind, const Failure& why) const {
  if (kind == LinkLoss::Kind::SerialDeviceGone) {
    return DescribeSerialFailure(toolkit_.ShownComNumber(comNumber_),
                                 toolkit_.SerialPath(comNumber_), why);
  }
  return DescribeTcpFailure(address_, port_, why);
}

void PortCore::SetDeviceLayer(DeviceLayer layer) {
  if (!Open()) layer_ = layer;
}

void PortCore::SetComNumber(int comNumber) {
  const bool reopen = serial_ && comNumber != comNumber_;
  comNumber_ = comNumber;
  if (reopen) {
    CloseNow();
    SetOpen(true);
  }
}

void PortCore::SetBaud(std::int32_t baud) {
  baud_ = baud;
  if (!serial_) return;
  if (const auto refused = serial_->SetBaud(baud_)) FailSerial(*refused);
}

void PortCore::SetWsAddress(const std::string& address) {
  if (Open() && !serial_ && address != address_) FailTcp({FailureKind::ChangedWhileOpen, ""});
  address_ = address;
}

void PortCore::SetWsPort(const std::string& port) {
  if (Open() && !serial_ && port != port_) FailTcp({FailureKind::ChangedWhileOpen, ""});
  port_ = port;
}

void PortCore::SetOpen(bool open) {
  if (!open) {
    // Also when the link has ended by itself: what it left undelivered, and
    // the report of its end, are moot once the operator closes it.
    ++opens_;
    CloseNow();
    return;
  }
  if (Open()) return;
  ++opens_;
  received_.Clear();  // what an ended link left undelivered is not this one's
  if (layer_ == DeviceLayer::dlWin32) {
    OpenSerial();
  } else {
    OpenTcp();
  }
}

void PortCore::OpenSerial() {
  const std::string path = toolkit_.SerialPath(comNumber_);
  if (path.empty()) FailSerial({FailureKind::NoSuchPort, ""});
  std::unique_ptr<SerialTransport> serial = toolkit_.MakeSerial(*this);
  if (const auto failure = serial->Open(path, baud_)) {
    serial->Close();
    FailSerial(*failure);
  }
  serial_ = serial.get();
  transport_ = std::move(serial);
}

void PortCore::OpenTcp() {
  std::unique_ptr<TcpTransport> tcp = toolkit_.MakeTcp(*this);
  TcpTransport& connecting = *tcp;
  transport_ = std::move(tcp);
  // Open last: whatever it meets later is told about what is already the
  // open transport.
  if (const auto failure = connecting.Open(address_, port_)) {
    CloseNow();
    FailTcp(*failure);
  }
}

void PortCore::Lost(LinkLoss::Kind kind, const Failure& why) {
  const TransportCall call(*this);
  EndLink(kind, why);
}

void PortCore::Readable() {
  const TransportCall call(*this);
  DeliverWaiting();
}

void PortCore::EndLink(LinkLoss::Kind kind, const Failure& why) {
  if (!transport_) return;  // told once: a second error of the same end
  // Out of the port first, so that an error met while it is emptied below
  // finds the link ended already.
  std::unique_ptr<PortTransport> ending = std::move(transport_);
  serial_ = nullptr;
  auto report = [this, opens = opens_, loss = LinkLoss{kind, DescribeLoss(kind, why)}] {
    if (opens != opens_ || Open() || !onLinkLost_) return;
    toolkit_.RunHandler([this, &loss] { onLinkLost_(*this, loss); });
  };
  if (kind != LinkLoss::Kind::TcpDropped) {
    Dispose(std::move(ending));
    received_.Clear();
    received_.AfterDelivery(PostOnLoop(), std::move(report));
    return;
  }
  // What the peer sent before it closed is the console's: the device's
  // bounded buffer joins the queue (twice its bound at most, once). It is
  // offered from the loop, since the news may come from inside one of the
  // console's writes, and the loss is told after the last of it.
  ending->Pull(ReceiveQueue::kMaxWaiting, received_);
  Dispose(std::move(ending));
  PostOnLoop()([this, report = std::move(report)] {
    const std::weak_ptr<int> alive = alive_;
    DeliverWaiting();
    if (!alive.expired()) received_.AfterDelivery(PostOnLoop(), report);
  });
}

void PortCore::Dispose(std::unique_ptr<PortTransport> ended) {
  ended->Close();
  retired_.push_back(std::move(ended));
  if (transportCalls_ == 0) FreeRetired();
}

void PortCore::FreeRetired() {
  if (retired_.empty()) return;
  // Freed from the loop, whoever owns the port by then: the call that ended
  // them may still be on its way back through the transport.
  using Retired = std::vector<std::unique_ptr<PortTransport>>;
  toolkit_.Post([gone = std::make_shared<Retired>(std::exchange(retired_, {}))] {});
}

void PortCore::CloseNow() {
  serial_ = nullptr;
  if (transport_) Dispose(std::move(transport_));
  received_.Clear();
}

void PortCore::Write(std::string_view bytes) {
  if (!transport_) throw PortNotOpenError();
  transport_->Write(bytes);
}

ReceiveQueue::Offer PortCore::OfferToHandler() {
  return [this](std::uint16_t count) {
    if (onTriggerAvail_) toolkit_.RunHandler([this, count] { onTriggerAvail_(*this, count); });
  };
}

void PortCore::DeliverWaiting() {
  // Without a handler the bytes wait with the device, which the queue's
  // bound then holds back.
  if (!onTriggerAvail_) return;
  received_.DeliverPaced(OfferToHandler(), PostOnLoop(), [this](std::size_t room) {
    if (room != 0 && transport_) transport_->Pull(room, received_);
  });
}

void PortCore::DeliverAllNow() {
  const ReceiveQueue::Offer offer = OfferToHandler();
  const std::weak_ptr<int> alive = alive_;
  for (;;) {
    if (transport_) transport_->Pull(received_.Room(), received_);
    const std::size_t piece = std::min(received_.Waiting(), ReceiveQueue::kMaxOffer);
    if (!onTriggerAvail_ || piece == 0) return;
    const std::uint64_t before = received_.Consumed();
    received_.Deliver(offer);
    if (alive.expired()) return;                        // the handler freed the port
    if (received_.Consumed() - before < piece) return;  // unread bytes wait for new ones
  }
}

ReceiveQueue::Post PortCore::PostOnLoop() {
  return [this, alive = std::weak_ptr<int>(alive_)](std::function<void()> work) {
    // Not held while the work runs: a handler inside it may free the port,
    // and what runs after the handler asks whether it did.
    toolkit_.Post([alive, work = std::move(work)] {
      if (!alive.expired()) work();
    });
  };
}

}  // namespace zmt
