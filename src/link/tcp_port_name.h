#pragma once
#include <string>

namespace zmt {

// The TCP port a text names: a decimal number up to 65535, or a service name
// such as "telnet"; 0 when it names none.
int ResolveTcpPort(const std::string& port);

}  // namespace zmt
