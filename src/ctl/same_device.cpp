/*
 * Gives each link a text that names the device it reaches and looks for two rows with the same
 * text. The leading word (tcp, path, node or file) keeps one kind of identity from matching
 * another.
 */
#include "ctl/same_device.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "core/integer_text.h"
#include "ctl/ctl_texts.h"
#include "link/tcp_port_name.h"

namespace zmt::ctl {
namespace {

constexpr const char* kLoopback = "loopback";

// Small letters come first, so that names and the hex digits of IPv6 compare alike; then the text
// is tried as IPv4, as IPv6 and last as a name.
std::string HostIdentity(std::string host) {
  for (char& ch : host) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  in_addr v4{};
  if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) {
    if (ntohl(v4.s_addr) == INADDR_LOOPBACK) return kLoopback;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &v4, text, sizeof text);
    return text;
  }
  in6_addr v6{};
  if (::inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return kLoopback;
    // ::ffff:a.b.c.d is the IPv4 peer a.b.c.d.
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
      char text[INET_ADDRSTRLEN] = {};
      ::inet_ntop(AF_INET, &v6.s6_addr[12], text, sizeof text);
      return HostIdentity(text);
    }
    char text[INET6_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET6, &v6, text, sizeof text);
    return text;
  }
  // A name's closing dot only says that it is whole.
  if (host.size() > 1 && host.back() == '.') host.pop_back();
  // Tested after the closing dot is gone, so "LOCALHOST." is loopback too.
  if (host == "localhost") return kLoopback;
  return host;
}

std::string DeviceIdentity(const LinkTarget& link) {
  if (link.layer != DeviceLayer::dlWin32) {
    return "tcp " + HostIdentity(link.host) + " " + DecimalText(ResolveTcpPort(link.port));
  }
  struct stat status {};
  if (link.serialPath.empty() || ::stat(link.serialPath.c_str(), &status) != 0) {
    return "path " + link.Name();
  }
  if (S_ISCHR(status.st_mode)) {
    // stat follows links, and st_rdev is the device a node stands for, so a link and its node give
    // one number.
    return "node " + DecimalText64(static_cast<std::int64_t>(status.st_rdev));
  }
  // An inode number is unique only within its file system, so st_dev goes with it.
  return "file " + DecimalText64(static_cast<std::int64_t>(status.st_dev)) + " " +
         DecimalText64(static_cast<std::int64_t>(status.st_ino));
}

}  // namespace

std::optional<DevicesFileError> FindOneDeviceTwice(const std::vector<DeviceEntry>& devices) {
  std::map<std::string, const DeviceEntry*> seen;
  for (const DeviceEntry& device : devices) {
    // emplace keeps the entry already there, so a repeat is reported against the first row with
    // that identity.
    const auto [earlier, isNew] = seen.emplace(DeviceIdentity(device.link), &device);
    if (isNew) continue;
    const DeviceEntry& first = *earlier->second;
    return DevicesFileError{device.line, texts::kDevicesSameDevice + DecimalText(first.line) +
                                             texts::kDevicesLine + first.link.Name() +
                                             texts::kDevicesThisLine + device.link.Name() +
                                             texts::kDevicesSameDeviceWhatNow};
  }
  return std::nullopt;
}

}  // namespace zmt::ctl
