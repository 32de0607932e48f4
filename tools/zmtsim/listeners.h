#pragma once
// Listening TCP sockets for the telnet side.
#include <string>
#include <variant>

namespace zmtsim {

struct Listener {
  int fd = -1;       // non-blocking, close-on-exec; the caller closes it
  std::string host;  // the bound address, numeric
  int port = 0;      // the bound port (the one taken when 0 was asked for)
};

// A listener on `bind` and `port` (0: any free port), or why there is none,
// as one line for the operator.
std::variant<Listener, std::string> Listen(const std::string& bind, int port);

}  // namespace zmtsim
