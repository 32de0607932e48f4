#pragma once
// One peer of a device (a telnet client or the serial side) and what is on
// its way in from it and out to it.
#include <cstddef>
#include <deque>
#include <string>
#include <utility>

#include "input_framer.h"
#include "link/telnet_codec.h"
#include "options.h"
#include "outbox.h"

namespace zmtsim {

// Output waiting for a peer that does not read: above this the device takes
// no further message from it, so a peer cannot make us hold more than this
// and one answer's worth (which --flood may make large).
constexpr std::size_t kBacklogLimit = std::size_t{64} * 1024;

struct Channel {
  Channel(std::string channelName, bool isTelnet, const Options& options)
      : name(std::move(channelName)),
        telnet(isTelnet),
        framer(options.accessCode),
        outbox(options.delayMs, options.pieces, options.pieceGapMs) {}

  std::string name;  // what its log lines begin with
  bool telnet;
  int fd = -1;
  zmt::TelnetCodec codec;
  InputFramer framer;
  // Messages read but not yet handed to the device, held while backlogged:
  // one read can carry a thousand commands, each flooded on the way out.
  // Nothing more is read until they are gone.
  std::deque<Frame> held;
  Outbox outbox;
  std::string unsent;  // due bytes the kernel has not taken yet
  bool closeWhenSent = false;
  int commands = 0;

  bool Open() const { return fd >= 0; }
  bool Backlogged() const { return unsent.size() + outbox.Size() > kBacklogLimit; }
  bool Reading() const { return held.empty() && !Backlogged(); }

  void Reset() {
    codec = zmt::TelnetCodec();
    framer.Reset();
    held.clear();
    outbox.Clear();
    unsent.clear();
    closeWhenSent = false;
    commands = 0;
  }
};

}  // namespace zmtsim
