#pragma once
// The port component as the console uses it: one instance that carries the
// serial link or the TCP link. Toolkit-free; the Qt implementation and the
// test fakes implement it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zmt {

enum class DeviceLayer { dlWin32, dlWinsock };  // serial / TCP

// How long a TCP connect may go unanswered before the link counts as not
// opened. A device server on the bench's network answers in milliseconds,
// and within this wait the system sends its connection request three times
// (at 0, 1 and 3 seconds), so a packet or two lost on the way does not fail
// the link. It is shorter than the six seconds a service request waits for
// its confirmation, so a request sent while the link is still connecting is
// ended by the link's own failure rather than by "Az eszköz nem található!".
inline constexpr int kConnectWaitMs = 5000;

// How an open link ended without the console closing it.
struct LinkLoss {
  enum class Kind {
    SerialDeviceGone,    // the device vanished (an adapter pulled out, a device switched
                         // off) or refused what was written to it
    TcpNotConnected,     // the connection never came up: refused, no route, or no answer
    TcpDropped,          // the connection was up: the peer closed or reset it
    TcpNameNotResolved,  // the host name, looked up after the open, did not resolve
  };
  Kind kind;
  // The operator's description of the link and the cause (DescribeSerialFailure,
  // DescribeTcpFailure), below the box's first line.
  std::string description;
};

class Port {
 public:
  virtual ~Port() = default;

  // Settings are kept for the next open. While open: a layer change is
  // ignored, a new ComNumber closes and reopens, a new Baud applies at once,
  // a changed address or port raises.
  virtual void SetDeviceLayer(DeviceLayer layer) = 0;
  virtual DeviceLayer GetDeviceLayer() const = 0;
  virtual void SetComNumber(int comNumber) = 0;  // 1 = COM1
  virtual void SetBaud(std::int32_t baud) = 0;
  virtual void SetWsAddress(const std::string& address) = 0;
  virtual void SetWsPort(const std::string& port) = 0;

  // Open(true) opens at once and raises on failure (the port stays closed);
  // nothing if already open. Open(false) closes; nothing if closed.
  virtual void SetOpen(bool open) = 0;
  virtual bool Open() const = 0;

  // Queues the whole text and returns; raises PortNotOpenError when closed.
  virtual void Write(std::string_view bytes) = 0;
  // The next received byte; 0 when none waits.
  virtual char ReadChar() = 0;
  // Up to `count` received bytes appended to `into` at once, as many
  // ReadChar calls would give them; returns how many there were.
  virtual std::size_t ReadInto(std::string& into, std::size_t count) = 0;

  // Raised when received bytes wait; count is how many are offered (never
  // more than the 16-bit count holds; our ports offer them in pieces).
  // Bytes the handler reads are consumed; unread ones count again in the
  // next event, which comes with new bytes.
  using TriggerAvail = std::function<void(Port& cp, std::uint16_t count)>;
  virtual void SetOnTriggerAvail(TriggerAvail handler) = 0;

  // Raised after an open link has ended by itself and the port has closed
  // (Open() is false by then): the serial device vanished or refused a
  // write, the TCP connection did not come up (refused, no route, no answer
  // within kConnectWaitMs), or it was reset or closed by the peer. Once per loss, from
  // the event loop, never from inside another of the port's events; a loss
  // the port has been opened again since is not raised.
  using LinkLost = std::function<void(Port& cp, const LinkLoss& loss)>;
  virtual void SetOnLinkLost(LinkLost handler) = 0;
};

}  // namespace zmt
