#pragma once
// The name a serial device keeps across re-plugging: udev's
// /dev/serial/by-id/ link follows the adapter, while /dev/ttyUSB0 may be
// another adapter, or none, once it is plugged in again. A run that opens a
// lost link again opens it by this name.
#include <string>

namespace zmt {

inline constexpr const char* kSerialByIdFolder = "/dev/serial/by-id";

// `path` when it is in `byIdFolder` already or no link there resolves to the
// device it names; otherwise the first such link, by name, in full.
std::string StableSerialPath(const std::string& path,
                             const std::string& byIdFolder = kSerialByIdFolder);

}  // namespace zmt
