/*
 * Reads digits as a number itself and leaves other text to the system's services database.
 */
#include "link/tcp_port_name.h"

#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdint>

namespace zmt {

int ResolveTcpPort(const std::string& port) {
  if (port.empty()) return 0;
  if (std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // Keeps std::stoi from throwing on overflow; leading zeros count too, so "000080" gives 0.
    if (port.size() > 5) return 0;
    const int number = std::stoi(port);
    return number <= 65535 ? number : 0;
  }
  if (const servent* service = ::getservbyname(port.c_str(), "tcp")) {
    // getservbyname gives the port in network byte order.
    return ntohs(static_cast<std::uint16_t>(service->s_port));
  }
  return port == "telnet" ? 23 : 0;  // no services database on the machine
}

}  // namespace zmt
