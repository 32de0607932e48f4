/*
 * Converts between the text that names a device's link and a LinkTarget, for TCP hosts and serial
 * devices. ParseLinkName strips the "tcp:" or "serial:" prefix and hands the rest to
 * ParseTcpTarget or ParseSerialTarget, which can also be called directly on unprefixed text.
 * Errors come back as a LinkError that quotes the offending text, and Name writes a target in the
 * prefixed form.
 */
#include "ctl/link_target.h"

#include "ctl/ctl_texts.h"
#include "link/tcp_port_name.h"

namespace zmt::ctl {
namespace {

LinkError Bad(const char* why, std::string_view text) { return LinkError{why + std::string(text)}; }

bool ValidPort(const std::string& port) {
  // The port opens what the window would open: a number or a service name.
  return ResolveTcpPort(port) > 0 && ResolveTcpPort(port) <= 65535;
}

}  // namespace

std::string LinkTarget::Name() const {
  // A target given as COM2 is named by the path it was mapped to, so reading the name back gives
  // the same path with comNumber 0.
  if (layer == DeviceLayer::dlWin32) return "serial:" + serialPath;
  // Without the brackets, the colons of an IPv6 host would run into the one before the port: host
  // ::1 with port 23 becomes tcp:[::1]:23.
  const bool v6 = host.find(':') != std::string::npos;
  return "tcp:" + (v6 ? "[" + host + "]" : host) + ":" + port;
}

std::variant<LinkTarget, LinkError> ParseTcpTarget(std::string_view text) {
  LinkTarget target;
  target.layer = DeviceLayer::dlWinsock;
  std::string_view host = text;
  std::string_view port = kDefaultTcpPort;
  if (text.starts_with('[')) {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return Bad(texts::kBadTcp, text);
    // For "[::1]:2323", close is 4, the host is the 3 characters after the bracket, and rest is
    // ":2323". An empty rest keeps the default port.
    host = text.substr(1, close - 1);
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') return Bad(texts::kBadTcp, text);
      port = rest.substr(1);
    }
  } else if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
    // "bench:2323" has a single colon and is split there; "::1" has two, so the whole text stays
    // the host and the port stays the default.
    if (text.find(':', colon + 1) == std::string_view::npos) {
      host = text.substr(0, colon);
      port = text.substr(colon + 1);
    }  // more than one colon: a bare IPv6 address
  }
  if (host.empty() || host.find_first_of(" \t[]/") != std::string_view::npos) {
    return Bad(texts::kBadTcp, text);
  }
  target.host = std::string(host);
  target.port = std::string(port);
  if (!ValidPort(target.port)) return Bad(texts::kBadTcpPort, port);
  return target;
}

std::variant<LinkTarget, LinkError> ParseSerialTarget(std::string_view text,
                                                      const SerialDevices& ports) {
  LinkTarget target;
  target.layer = DeviceLayer::dlWin32;
  // The prefix is taken in all capitals or all lower case, followed by one digit from 1 to kCount.
  // Any other text must pass the path check below.
  if (text.size() == 4 && (text.starts_with("COM") || text.starts_with("com")) && text[3] >= '1' &&
      text[3] <= '0' + SerialDevices::kCount) {
    target.comNumber = text[3] - '0';
    target.serialPath = ports.PathFor(target.comNumber);
    return target;
  }
  // A path must be absolute, and must hold no NUL, which would end it early once it is used as a C
  // string.
  if (!text.starts_with('/') || text.find('\0') != std::string_view::npos) {
    return Bad(texts::kBadSerial, text);
  }
  target.serialPath = std::string(text);
  return target;
}

std::variant<LinkTarget, LinkError> ParseLinkName(std::string_view text,
                                                  const SerialDevices& ports) {
  if (text.starts_with("tcp:")) {
    const std::string_view rest = text.substr(4);
    // The devices file always names the port: a missing one is a slip.
    const bool hasPort = rest.starts_with('[') ? rest.find("]:") != std::string_view::npos
                                               : rest.rfind(':') != std::string_view::npos;
    if (!hasPort) return Bad(texts::kBadDeviceLink, text);
    return ParseTcpTarget(rest);
  }
  if (text.starts_with("serial:")) return ParseSerialTarget(text.substr(7), ports);
  return Bad(texts::kBadDeviceLink, text);
}

}  // namespace zmt::ctl
