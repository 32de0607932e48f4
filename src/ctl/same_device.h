#pragma once
// Two rows of a devices file whose links, written differently, reach one
// device: two runs there would answer each other's commands. The parser
// already refuses a link written twice the same way; this looks past the
// spelling, and so it asks the file system, which is why it runs after the
// parser (kept free of the machine it runs on) and before any link opens.
//
// A serial device is known by what its path opens: the device node (a udev
// link in /dev/serial/by-id and the node it points to, a COM number mapped
// to either), or the file a FIFO or plain file is; a path that names
// nothing yet is known by its spelling. A TCP peer is known by its port's
// number and its host: an IP literal in the one form inet_pton reads it
// to, a name in small letters without its closing dot, and "localhost",
// 127.0.0.1 and ::1 as one loopback. No name is looked up: a lookup may take
// any time, and a bench names its peers by address or by one name each.
#include <optional>
#include <vector>

#include "ctl/devices_file.h"

namespace zmt::ctl {

// The first row that reaches the device of an earlier row, at its line,
// naming both lines and both links.
std::optional<DevicesFileError> FindOneDeviceTwice(const std::vector<DeviceEntry>& devices);

}  // namespace zmt::ctl
