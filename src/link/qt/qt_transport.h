#pragma once
// What differs between a serial device and a TCP connection once a link is
// open: how bytes go out and come in. The port keeps everything they share
// (its settings, the receive queue, delivery to the console, the reports of
// a lost link), so a change to one transport cannot disturb the other.
#include <cstddef>
#include <string_view>

#include "core/failure.h"
#include "core/port.h"
#include "link/receive_queue.h"

namespace zmt {

class QtTransport {
 public:
  // The port, told what happens on the wire. Lost may destroy the transport
  // that calls it, so a transport touches nothing of its own after the call.
  class Listener {
   public:
    virtual void Readable() = 0;
    virtual void Lost(LinkLoss::Kind kind, const Failure& why) = 0;

   protected:
    ~Listener() = default;
  };

  virtual ~QtTransport() = default;
  virtual void Write(std::string_view bytes) = 0;
  // Moves up to `room` received bytes from the system into `queue`.
  virtual void Pull(std::size_t room, ReceiveQueue& queue) = 0;
};

}  // namespace zmt
