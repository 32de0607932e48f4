#pragma once
// Listening TCP sockets for the telnet side: one per device, on a run of
// consecutive ports.
#include <string>
#include <variant>
#include <vector>

namespace zmtsim {

struct Listener {
  int fd = -1;       // non-blocking, close-on-exec; the caller closes it
  std::string host;  // the bound address, numeric
  int port = 0;      // the bound port
};

// `count` listeners on `bind`, on ports first, first+1, ... With first 0 the
// system picks a free port for the first and the others must be free after
// it; a run with a port taken is given up and another one tried. On failure
// nothing stays open, and the reason is one line for the operator.
std::variant<std::vector<Listener>, std::string> ListenOnPorts(const std::string& bind, int first,
                                                               int count);

}  // namespace zmtsim
