#pragma once
// The serial devices this machine has, for a user who must name one: the
// window offers COM 1..4 and the settings file's [PORTS] maps them to device
// paths, which nobody can guess. Each device comes with its stable
// /dev/serial/by-id/ names (they survive replugging, unlike ttyUSB numbers)
// and whether the current user may open it, with the reason when not.
#include <string>
#include <vector>

#include "core/failure.h"

namespace zmt {

// The folders looked at; a test points them at a small tree of its own.
struct SerialRoots {
  std::string dev = "/dev";
  std::string sys = "/sys";
};

struct SerialDevice {
  std::string path;               // under the dev root, e.g. /dev/ttyUSB0
  std::vector<std::string> byId;  // full paths of the by-id links to it, sorted
  bool usable = false;            // the user may open it for reading and writing
  Failure failure;                // why not, when not usable
};

// Sorted by path, numbers in names compared as numbers (ttyS2 before ttyS10).
std::vector<SerialDevice> ListSerialDevices(const SerialRoots& roots = {});

// Why the device cannot be used, in the window's words; empty when usable.
std::string DescribeSerialAccess(const SerialDevice& device);

// What `zmtctl --list-ports` prints: a header and one line a device with its
// by-id names and access, then the fixes for what failed, each once; when
// there are none, one line that says what to check. Ends with a newline.
std::string FormatSerialDevices(const std::vector<SerialDevice>& devices);

}  // namespace zmt
