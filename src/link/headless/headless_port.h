#pragma once
// The port component in memory, on the headless loop's virtual clock: for
// tests and tools. It records settings and writes, and delivers bytes "from
// the device" at a chosen virtual time through the same receive queue and
// the same handler guard as the real port, so a handler's error reaches the
// reporter exactly as in the window.
#include <cstdint>
#include <string>
#include <vector>

#include "core/failure.h"
#include "core/port.h"
#include "event/handler_guard.h"
#include "event/headless/headless_loop.h"
#include "link/receive_queue.h"

namespace zmt::headless {

class HeadlessPort : public Port {
 public:
  HeadlessPort(HeadlessLoop& loop, HandlerGuard& guard) : loop_(loop), guard_(guard) {}

  void SetDeviceLayer(DeviceLayer layer) override;
  DeviceLayer GetDeviceLayer() const override { return layer_; }
  void SetComNumber(int n) override { comNumber = n; }
  void SetBaud(std::int32_t b) override { baud = b; }
  void SetWsAddress(const std::string& a) override { address = a; }
  void SetWsPort(const std::string& p) override { port = p; }
  // Raises PortOpenError when told to (failOpen) or when the serial layer
  // names no COM1..COM4.
  void SetOpen(bool open) override;
  bool Open() const override { return open_; }
  // Records the text; raises PortNotOpenError when closed, or a ZmtError
  // when told to (failWrite).
  void Write(std::string_view bytes) override;
  char ReadChar() override { return received_.ReadChar(); }
  std::size_t ReadInto(std::string& into, std::size_t count) override {
    return received_.ReadInto(into, count);
  }
  void SetOnTriggerAvail(TriggerAvail handler) override { onTriggerAvail_ = std::move(handler); }
  void SetOnLinkLost(LinkLost handler) override { onLinkLost_ = std::move(handler); }

  // The device sends `bytes`, arriving `afterMs` from now on the virtual
  // clock. Bytes that arrive while the port is closed are lost.
  void Receive(std::string bytes, std::int64_t afterMs = 0);
  // The same, at once: every piece offered before it returns, without the
  // loop (for measurements).
  void ReceiveNow(std::string_view bytes);
  // The link ends by itself, as the real port reports it: the peer closes
  // an established TCP connection, the connection is refused before it came
  // up, the serial device vanishes. The port closes at once; the console
  // hears of it from the loop.
  void DropConnection() { Lose(LinkLoss::Kind::TcpDropped); }
  void RefuseConnection() { Lose(LinkLoss::Kind::TcpNotConnected); }
  void VanishDevice() { Lose(LinkLoss::Kind::SerialDeviceGone); }
  void FailNameLookup() { Lose(LinkLoss::Kind::TcpNameNotResolved); }
  std::size_t Waiting() const { return received_.Waiting(); }

  // What the console did.
  int comNumber = 0;
  std::int32_t baud = 0;
  std::string address;
  std::string port;
  int opens = 0;
  int closes = 0;
  std::vector<std::string> written;
  // What the test wants to go wrong.
  bool failOpen = false;
  FailureKind failKind = FailureKind::Other;  // why, when failOpen
  bool failWrite = false;

 private:
  HeadlessLoop& loop_;
  HandlerGuard& guard_;
  DeviceLayer layer_ = DeviceLayer::dlWinsock;
  bool open_ = false;
  ReceiveQueue received_;
  TriggerAvail onTriggerAvail_;
  LinkLost onLinkLost_;
  int generation_ = 0;  // a loss reported after a new open is stale

  ReceiveQueue::Offer Offer();
  void Lose(LinkLoss::Kind kind);
  void DeliverWaiting();
};

}  // namespace zmt::headless
