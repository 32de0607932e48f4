#pragma once
// What differs between links once one is open: how bytes go out and come
// in on a serial device, a TCP connection, or the tests' memory. The port
// core keeps everything they share (its settings, the receive queue,
// delivery to the console, the reports of a lost link), so a change to one
// transport cannot disturb another, and a rule of the port is kept once.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/failure.h"
#include "core/port.h"
#include "link/receive_queue.h"

namespace zmt {

class PortTransport {
 public:
  // The port, told what happens on the wire. A transport may call it from
  // inside its own signals; the port never frees the transport there, so
  // the transport may go on after the call.
  class Listener {
   public:
    virtual void Readable() = 0;
    virtual void Lost(LinkLoss::Kind kind, const Failure& why) = 0;

   protected:
    ~Listener() = default;
  };

  virtual ~PortTransport() = default;
  virtual void Write(std::string_view bytes) = 0;
  // Moves up to `room` received bytes from the device into `queue`.
  virtual void Pull(std::size_t room, ReceiveQueue& queue) = 0;
  // Ends the link and tells the listener nothing more. Called from
  // anywhere, inside one of the transport's own calls to the listener
  // included; the object itself is freed later, from the event loop.
  virtual void Close() = 0;
};

class SerialTransport : public PortTransport {
 public:
  // Opens the device at `path` at `baud`; why not when it cannot.
  virtual std::optional<Failure> Open(const std::string& path, std::int32_t baud) = 0;
  virtual std::optional<Failure> SetBaud(std::int32_t baud) = 0;
};

class TcpTransport : public PortTransport {
 public:
  // Starts connecting to `address` at `port` (a number or a service name).
  // What is known at once (no address, no such port) is returned; what the
  // network says later is told through Lost, never from inside this call.
  virtual std::optional<Failure> Open(const std::string& address, const std::string& port) = 0;
};

}  // namespace zmt
