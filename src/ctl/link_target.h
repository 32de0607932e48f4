#pragma once
// Which link a device is reached on, as the command line and the devices
// file name it, and as the records name it.
#include <string>
#include <string_view>
#include <variant>

#include "core/port.h"
#include "link/serial_devices.h"

namespace zmt::ctl {

struct LinkTarget {
  DeviceLayer layer = DeviceLayer::dlWinsock;
  std::string host;        // TCP
  std::string port;        // TCP: a number or a service name
  std::string serialPath;  // serial: the device it opens
  int comNumber = 0;       // serial: the COM number named, 0 for a path

  // "tcp:HOST:PORT" or "serial:PATH", the way records and the devices file name it.
  std::string Name() const;
};

struct LinkError {
  std::string message;
};

inline constexpr const char* kDefaultTcpPort = "23";

// HOST, HOST:PORT, [IPV6], [IPV6]:PORT; a bare IPv6 address has no port.
std::variant<LinkTarget, LinkError> ParseTcpTarget(std::string_view text);
// A device path, or COM1..COM4 through the settings file's map.
std::variant<LinkTarget, LinkError> ParseSerialTarget(std::string_view text,
                                                      const SerialDevices& ports);
// "tcp:HOST:PORT" or "serial:PATH", as the devices file writes a link.
std::variant<LinkTarget, LinkError> ParseLinkName(std::string_view text,
                                                  const SerialDevices& ports);

}  // namespace zmt::ctl
