#pragma once
// The port component in memory, on the headless loop's virtual clock: for
// tests and tools. It is the port core with an in-memory transport, so every
// rule of the real port (settings while open, paced delivery, the order and
// staleness of a loss report) runs here as it runs in the window; the
// transport records settings and writes, and delivers bytes "from the
// device" at a chosen virtual time.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/failure.h"
#include "event/handler_guard.h"
#include "event/headless/headless_loop.h"
#include "link/port_core.h"

namespace zmt::headless {

class MemoryTransport;

class HeadlessPort : private PortToolkit, public PortCore {
 public:
  HeadlessPort(HeadlessLoop& loop, HandlerGuard& guard);
  HeadlessPort(const HeadlessPort&) = delete;
  HeadlessPort& operator=(const HeadlessPort&) = delete;
  ~HeadlessPort() override;

  // Recorded, then kept as the port keeps them (a new COM number reopens,
  // a changed address or port raises while open).
  void SetComNumber(int n) override;
  void SetBaud(std::int32_t b) override;
  void SetWsAddress(const std::string& a) override;
  void SetWsPort(const std::string& p) override;
  // Open raises PortOpenError when told to (failOpen) or when the serial
  // layer names no COM1..COM4; Write records the text, or raises a ZmtError
  // when told to (failWrite).

  // The device sends `bytes`, arriving `afterMs` from now on the virtual
  // clock. Bytes that arrive while the port is closed are lost.
  void Receive(std::string bytes, std::int64_t afterMs = 0);
  // The same, at once: every piece offered before it returns, without the
  // loop (for measurements).
  void ReceiveNow(std::string_view bytes);
  // The link ends by itself, as the real transports report it: the peer
  // closes an established TCP connection (after what it sent: told once
  // the device holds no more than a socket would), the connection is
  // refused before it came up, the serial device vanishes, the host name
  // does not resolve.
  void DropConnection() { Lose(LinkLoss::Kind::TcpDropped); }
  void RefuseConnection() { Lose(LinkLoss::Kind::TcpNotConnected); }
  void VanishDevice() { Lose(LinkLoss::Kind::SerialDeviceGone); }
  void FailNameLookup() { Lose(LinkLoss::Kind::TcpNameNotResolved); }

  // What the console did.
  int comNumber = 0;
  std::int32_t baud = 0;
  std::string address;
  std::string port;
  int opens = 0;
  int closes = 0;  // the console's, not the link's own end
  std::vector<std::string> written;
  // What the test wants to go wrong.
  bool failOpen = false;
  FailureKind failKind = FailureKind::Other;  // why, when failOpen
  bool failWrite = false;

 private:
  friend class MemoryTransport;

  void Post(std::function<void()> work) override;
  void RunHandler(const std::function<void()>& handler) override;
  std::string SerialPath(int com) const override;
  int ShownComNumber(int com) const override { return com; }
  std::unique_ptr<SerialTransport> MakeSerial(PortTransport::Listener& listener) override;
  std::unique_ptr<TcpTransport> MakeTcp(PortTransport::Listener& listener) override;
  void Lose(LinkLoss::Kind kind);

  HeadlessLoop& loop_;
  HandlerGuard& guard_;
  // The open link's transport; its end clears it.
  MemoryTransport* link_ = nullptr;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zmt::headless
