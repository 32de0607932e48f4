#pragma once
// zmtsim's command line.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "device.h"

namespace zmtsim {

// The console's default service access code.
inline const std::string kDefaultAccessCode("\x5A\x13\xB7\x2C\x91\x6E\xD4\x38", 8);

// A bench gives device i machine address i, and an address is one byte.
constexpr int kMaxDevices = 256;

struct Options {
  std::string bind = "127.0.0.1";
  int port = 23;    // 0: any free port (or run of ports), printed at start
  int devices = 1;  // device i on port + i with machine address i
  bool tcp = true;
  bool pty = true;
  std::string accessCode = kDefaultAccessCode;
  // Device i of a bench answers GDN with device.identifier plus i, so each
  // can be told apart by what it reports until SDN gives it another.
  DeviceSetup device;
  // Faults of the transport.
  std::int64_t delayMs = 0;
  bool pieces = false;
  std::int64_t pieceGapMs = 10;
  bool negotiate = false;
  int closeAfterCommands = 0;
};

struct ShowHelp {};
struct OptionError {
  std::string message;
};

std::variant<Options, ShowHelp, OptionError> ParseOptions(const std::vector<std::string>& args);

std::string HelpText();

}  // namespace zmtsim
