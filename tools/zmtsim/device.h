#pragma once
// The simulated device: what it answers to each message, from one state.
// No sockets and no clock of its own: the caller passes the time in
// milliseconds (any steady origin), so the same input always gives the same
// output and the whole device can be driven from a test.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "input_framer.h"

namespace zmtsim {

// Misbehaviour that belongs to the device itself; the transport's own
// faults (delay, pieces, closing) live in the I/O shell.
struct DeviceFaults {
  int floodLines = 1;             // each command answer is sent this many times
  int noLineEndAt = 0;            // the answer to this command (1 = first) lacks CR LF
  int leaveAfterCommands = 0;     // leave service mode after this many commands in it
  std::int64_t leaveAfterMs = 0;  // leave service mode this long after entering it
  std::string refuse{};           // this command's code is answered "*" whatever it carries
};

struct DeviceSetup {
  std::uint8_t address = 0;
  std::uint32_t identifier = 0x00C0FFEE;
  DeviceFaults faults;
};

// What one step of the device produced.
struct Output {
  std::string bytes;             // for the peer, before any transport framing
  std::vector<std::string> log;  // one line each, for the operator watching
  int commands = 0;              // commands received (for the shell's own counting)

  void Append(Output other);
};

class Device {
 public:
  static constexpr const char* kVersionLine = "V01.07 ZMT-SIM";

  explicit Device(const DeviceSetup& setup);

  Output Handle(const Frame& frame, std::int64_t nowMs);
  // Timed behaviour: due once nowMs reaches NextDeadline().
  Output Tick(std::int64_t nowMs);
  std::optional<std::int64_t> NextDeadline() const;

  bool InService() const { return inService_; }
  std::uint8_t Address() const { return address_; }
  std::uint32_t Identifier() const { return identifier_; }

 private:
  Output Request(std::uint8_t address, std::int64_t nowMs);
  Output Command(const std::string& text, std::int64_t nowMs);
  // The answer line to one command, or "*" when the device refuses it.
  std::string Answer(const std::string& code, const std::string& param, std::int64_t nowMs,
                     std::vector<std::string>& log);
  Output Leave(const std::string& why);
  std::uint16_t AdcReading(int input, std::int64_t nowMs);
  std::uint16_t SupplyMillivolts(std::int64_t nowMs);
  int Jitter(int span);

  DeviceFaults faults_;
  std::uint8_t address_;
  std::uint32_t identifier_;
  int baudIndex_ = 5;  // 9600
  int powerIndex_ = 3;
  int channel_ = 7;
  bool carrierOn_ = false;

  bool inService_ = false;
  int commandsInService_ = 0;
  int commandsAnswered_ = 0;
  std::optional<std::int64_t> leaveAt_;
  std::uint32_t noise_ = 0x2545F491;  // state of the reading noise
};

}  // namespace zmtsim
