#include "link/headless/headless_port.h"

#include "core/errors.h"

namespace zmt::headless {

void HeadlessPort::SetDeviceLayer(DeviceLayer layer) {
  if (!open_) layer_ = layer;
}

void HeadlessPort::SetOpen(bool open) {
  if (!open) {
    // As the real port: what an ended link left undelivered, and the report
    // of its end, are moot once the operator closes it.
    received_.Clear();
    ++generation_;
    if (open_) ++closes;
    open_ = false;
    return;
  }
  if (open_) return;
  const bool serial = layer_ == DeviceLayer::dlWin32;
  const bool namesNoPort = serial && (comNumber < 1 || comNumber > 4);
  if (failOpen || namesNoPort) {
    const Failure failure{namesNoPort ? FailureKind::NoSuchPort : failKind, "refused"};
    const std::string device = namesNoPort ? "" : "COM" + std::to_string(comNumber);
    throw PortOpenError(serial ? DescribeSerialFailure(comNumber, device, failure)
                               : DescribeTcpFailure(address, port, failure),
                        failure.kind);
  }
  ++opens;
  ++generation_;
  received_.Clear();  // what an ended link left undelivered is not this one's
  open_ = true;
}

void HeadlessPort::Write(std::string_view bytes) {
  if (!open_) throw PortNotOpenError();
  if (failWrite) throw ZmtError("write failed");
  written.emplace_back(bytes);
}

void HeadlessPort::Receive(std::string bytes, std::int64_t afterMs) {
  loop_.PostAt(loop_.Now() + afterMs, [this, bytes = std::move(bytes)] {
    if (!open_) return;
    received_.Append(bytes);
    DeliverWaiting();
  });
}

void HeadlessPort::ReceiveNow(std::string_view bytes) {
  if (!open_) return;
  received_.Append(bytes);
  while (onTriggerAvail_ && received_.Deliver(Offer())) {
  }
}

ReceiveQueue::Offer HeadlessPort::Offer() {
  return [this](std::uint16_t count) {
    if (onTriggerAvail_) guard_.Run([this, count] { onTriggerAvail_(*this, count); });
  };
}

void HeadlessPort::DeliverWaiting() {
  if (!onTriggerAvail_) return;  // they wait for a handler
  // The next piece from the loop, as the real port does.
  received_.DeliverPaced(Offer(),
                         [this](std::function<void()> work) { loop_.Post(std::move(work)); });
}

void HeadlessPort::Lose(LinkLoss::Kind kind) {
  if (!open_) return;
  open_ = false;
  const bool serial = kind == LinkLoss::Kind::SerialDeviceGone;
  FailureKind reason = FailureKind::Other;
  if (serial) reason = FailureKind::DeviceGone;
  if (kind == LinkLoss::Kind::TcpNotConnected) reason = FailureKind::Refused;
  if (kind == LinkLoss::Kind::TcpNameNotResolved) reason = FailureKind::HostNotFound;
  const Failure why{reason, "gone"};
  LinkLoss loss{kind, serial
                          ? DescribeSerialFailure(comNumber, "COM" + std::to_string(comNumber), why)
                          : DescribeTcpFailure(address, port, why)};
  const ReceiveQueue::Post post = [this](std::function<void()> work) {
    loop_.Post(std::move(work));
  };
  auto report = [this, generation = generation_, loss = std::move(loss)] {
    if (generation != generation_ || open_ || !onLinkLost_) return;
    guard_.Run([this, &loss] { onLinkLost_(*this, loss); });
  };
  if (kind != LinkLoss::Kind::TcpDropped) {
    received_.Clear();
    received_.AfterDelivery(post, std::move(report));
    return;
  }
  // As the real port: what a dropped connection brought before its end is
  // still offered, from the loop, and the loss is told after it.
  loop_.Post([this, post, report = std::move(report)] {
    DeliverWaiting();
    received_.AfterDelivery(post, report);
  });
}

}  // namespace zmt::headless
