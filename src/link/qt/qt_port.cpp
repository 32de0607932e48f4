#include "link/qt/qt_port.h"

#include <QMetaObject>

#include "core/errors.h"
#include "link/qt/qt_tcp_transport.h"
#include "link/tcp_port_name.h"

namespace zmt {

QtPort::QtPort(HandlerGuard& guard, SerialDevices devices, QObject* parent)
    : QObject(parent), guard_(guard), devices_(std::move(devices)) {}

QtPort::~QtPort() { CloseNow(); }

void QtPort::FailTcp(const Failure& why) const {
  throw PortOpenError(DescribeTcpFailure(address_, port_, why), why.kind);
}

void QtPort::FailSerial(const Failure& why) const {
  throw PortOpenError(DescribeSerialFailure(devices_.IsDirect() ? 0 : comNumber_,
                                            devices_.PathFor(comNumber_), why),
                      why.kind);
}

void QtPort::SetDeviceLayer(DeviceLayer layer) {
  if (!Open()) layer_ = layer;
}

void QtPort::SetComNumber(int comNumber) {
  const bool reopen = serial_ && comNumber != comNumber_;
  comNumber_ = comNumber;
  if (reopen) {
    CloseNow();
    SetOpen(true);
  }
}

void QtPort::SetBaud(std::int32_t baud) {
  baud_ = baud;
  if (!serial_) return;
  if (const auto refused = serial_->SetBaud(baud_)) FailSerial(*refused);
}

void QtPort::SetWsAddress(const std::string& address) {
  if (Open() && !serial_ && address != address_) FailTcp({FailureKind::ChangedWhileOpen, ""});
  address_ = address;
}

void QtPort::SetWsPort(const std::string& port) {
  if (Open() && !serial_ && port != port_) FailTcp({FailureKind::ChangedWhileOpen, ""});
  port_ = port;
}

void QtPort::SetOpen(bool open) {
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

void QtPort::OpenSerial() {
  const std::string path = devices_.PathFor(comNumber_);
  if (path.empty()) FailSerial({FailureKind::NoSuchPort, ""});
  auto serial = std::make_unique<QtSerialTransport>(AsListener(), *this);
  if (const auto failure = serial->Open(path, baud_)) FailSerial(*failure);
  serial_ = serial.get();
  transport_ = std::move(serial);
}

void QtPort::OpenTcp() {
  if (address_.empty()) FailTcp({FailureKind::NoAddress, ""});
  const int port = ResolveTcpPort(port_);
  if (port <= 0) FailTcp({FailureKind::BadTcpPort, ""});
  auto tcp = std::make_unique<QtTcpTransport>(AsListener(), *this);
  QtTcpTransport& connecting = *tcp;
  transport_ = std::move(tcp);
  // Open last: whatever it meets is told about what is already the open
  // transport (a connect the system refuses at once is told from the loop).
  connecting.Open(address_, port);
}

void QtPort::Lost(LinkLoss::Kind kind, const Failure& why) {
  if (!transport_) return;  // told once: a second error of the same end
  // Out of the port first, so that an error met while it is emptied below
  // finds the link ended already.
  std::unique_ptr<QtTransport> ending = std::move(transport_);
  serial_ = nullptr;
  LinkLoss loss{kind, kind == LinkLoss::Kind::SerialDeviceGone
                          ? DescribeSerialFailure(devices_.IsDirect() ? 0 : comNumber_,
                                                  devices_.PathFor(comNumber_), why)
                          : DescribeTcpFailure(address_, port_, why)};
  auto report = [this, opens = opens_, loss = std::move(loss)] {
    if (opens != opens_ || Open() || !onLinkLost_) return;
    guard_.Run([this, &loss] { onLinkLost_(*this, loss); });
  };
  if (kind != LinkLoss::Kind::TcpDropped) {
    ending.reset();
    received_.Clear();
    received_.AfterDelivery(PostOnLoop(), std::move(report));
    return;
  }
  // What the peer sent before it closed is the console's: the socket's
  // bounded buffer joins the queue (twice its bound at most, once). It is
  // offered from the loop, since the news may come from inside one of the
  // console's writes, and the loss is told after the last of it.
  ending->Pull(ReceiveQueue::kMaxWaiting, received_);
  ending.reset();
  PostOnLoop()([this, report = std::move(report)] {
    Readable();
    received_.AfterDelivery(PostOnLoop(), report);
  });
}

ReceiveQueue::Post QtPort::PostOnLoop() {
  return [this](std::function<void()> work) {
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
  };
}

void QtPort::CloseNow() {
  serial_ = nullptr;
  transport_.reset();
  received_.Clear();
}

void QtPort::Write(std::string_view bytes) {
  if (!transport_) throw PortNotOpenError();
  transport_->Write(bytes);
}

char QtPort::ReadChar() { return received_.ReadChar(); }
std::size_t QtPort::ReadInto(std::string& into, std::size_t count) {
  return received_.ReadInto(into, count);
}

void QtPort::Readable() {
  // Without a handler the bytes wait with the device, which the queue's
  // bound then holds back.
  if (!onTriggerAvail_) return;
  received_.DeliverPaced(
      [this](std::uint16_t count) {
        if (onTriggerAvail_) guard_.Run([this, count] { onTriggerAvail_(*this, count); });
      },
      PostOnLoop(),
      [this](std::size_t room) {
        if (room != 0 && transport_) transport_->Pull(room, received_);
      });
}

}  // namespace zmt
