#include "link/headless/headless_port.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "core/errors.h"

namespace zmt::headless {

// The device's side of one open link, in memory: what it has sent that the
// port has not yet taken, and what the console wrote, recorded in the port.
class MemoryTransport {
 public:
  MemoryTransport(HeadlessPort& port, PortTransport::Listener& listener)
      : port_(&port), listener_(listener) {}

  std::optional<Failure> Open() {
    if (port_->failOpen) return Failure{port_->failKind, "refused"};
    ++port_->opens;
    port_->link_ = this;
    return std::nullopt;
  }

  void Write(std::string_view bytes) {
    if (port_->failWrite) throw ZmtError("write failed");
    port_->written.emplace_back(bytes);
  }

  void Pull(std::size_t room, ReceiveQueue& queue) {
    const std::size_t n = std::min(room, Holding());
    queue.Append(std::string_view(inbox_).substr(taken_, n));
    taken_ += n;
    if (taken_ == inbox_.size()) {
      inbox_.clear();
      taken_ = 0;
    }
    if (peerClosed_ && Holding() <= ReceiveQueue::kMaxWaiting) {
      peerClosed_ = false;
      // Told from the loop, as a socket's notifier tells it, never from
      // inside the port's own pull.
      port_->loop_.Post([self = std::weak_ptr<int>(alive_), this] {
        if (!self.expired() && port_ && port_->link_ == this) Lose(LinkLoss::Kind::TcpDropped);
      });
    }
  }

  void Close() {
    if (!port_ || port_->link_ != this) return;
    port_->link_ = nullptr;
    if (!lost_) ++port_->closes;
  }

  // The port is gone before the loop freed this transport.
  void Detach() { port_ = nullptr; }

  void Arrive(std::string_view bytes, bool tell) {
    inbox_.append(bytes);
    if (tell) listener_.Readable();
  }

  void Lose(LinkLoss::Kind kind) {
    // A peer's close comes after the bytes it sent: a socket meets it only
    // once it has read up to it, which is once it holds no more than the
    // port takes with the close.
    if (kind == LinkLoss::Kind::TcpDropped && Holding() > ReceiveQueue::kMaxWaiting) {
      peerClosed_ = true;
      return;
    }
    lost_ = true;
    FailureKind reason = FailureKind::Other;
    if (kind == LinkLoss::Kind::SerialDeviceGone) reason = FailureKind::DeviceGone;
    if (kind == LinkLoss::Kind::TcpNotConnected) reason = FailureKind::Refused;
    if (kind == LinkLoss::Kind::TcpNameNotResolved) reason = FailureKind::HostNotFound;
    listener_.Lost(kind, {reason, "gone"});
  }

 private:
  std::size_t Holding() const { return inbox_.size() - taken_; }

  HeadlessPort* port_;
  PortTransport::Listener& listener_;
  std::string inbox_;
  std::size_t taken_ = 0;
  bool lost_ = false;        // ended by itself, not closed by the console
  bool peerClosed_ = false;  // and not yet told: more waits than a socket holds
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

namespace {

template <class Kind>
class OnMemory : public Kind {
 public:
  OnMemory(HeadlessPort& port, PortTransport::Listener& listener) : wire_(port, listener) {}
  void Write(std::string_view bytes) override { wire_.Write(bytes); }
  void Pull(std::size_t room, ReceiveQueue& queue) override { wire_.Pull(room, queue); }
  void Close() override { wire_.Close(); }

 protected:
  MemoryTransport wire_;
};

class MemorySerial final : public OnMemory<SerialTransport> {
 public:
  using OnMemory::OnMemory;
  std::optional<Failure> Open(const std::string&, std::int32_t) override { return wire_.Open(); }
  std::optional<Failure> SetBaud(std::int32_t) override { return std::nullopt; }
};

class MemoryTcp final : public OnMemory<TcpTransport> {
 public:
  using OnMemory::OnMemory;
  std::optional<Failure> Open(const std::string&, const std::string&) override {
    return wire_.Open();
  }
};

}  // namespace

HeadlessPort::HeadlessPort(HeadlessLoop& loop, HandlerGuard& guard)
    : PortCore(static_cast<PortToolkit&>(*this)), loop_(loop), guard_(guard) {}

HeadlessPort::~HeadlessPort() {
  if (link_) link_->Detach();
}

void HeadlessPort::SetComNumber(int n) {
  comNumber = n;
  PortCore::SetComNumber(n);
}

void HeadlessPort::SetBaud(std::int32_t b) {
  baud = b;
  PortCore::SetBaud(b);
}

void HeadlessPort::SetWsAddress(const std::string& a) {
  PortCore::SetWsAddress(a);
  address = a;
}

void HeadlessPort::SetWsPort(const std::string& p) {
  PortCore::SetWsPort(p);
  port = p;
}

void HeadlessPort::Post(std::function<void()> work) { loop_.Post(std::move(work)); }

void HeadlessPort::RunHandler(const std::function<void()>& handler) { guard_.Run(handler); }

std::string HeadlessPort::SerialPath(int n) const {
  return n >= 1 && n <= 4 ? "COM" + std::to_string(n) : "";
}

std::unique_ptr<SerialTransport> HeadlessPort::MakeSerial(PortTransport::Listener& listener) {
  return std::make_unique<MemorySerial>(*this, listener);
}

std::unique_ptr<TcpTransport> HeadlessPort::MakeTcp(PortTransport::Listener& listener) {
  return std::make_unique<MemoryTcp>(*this, listener);
}

void HeadlessPort::Receive(std::string bytes, std::int64_t afterMs) {
  loop_.PostAt(loop_.Now() + afterMs,
               [this, alive = std::weak_ptr<int>(alive_), bytes = std::move(bytes)] {
                 if (alive.expired() || !link_) return;
                 link_->Arrive(bytes, true);
               });
}

void HeadlessPort::ReceiveNow(std::string_view bytes) {
  if (!link_) return;
  link_->Arrive(bytes, false);
  DeliverAllNow();
}

void HeadlessPort::Lose(LinkLoss::Kind kind) {
  if (link_) link_->Lose(kind);
}

}  // namespace zmt::headless
