#pragma once
#include <string>

namespace zmt::ctl {

// What --list-ports prints: the machine's serial devices, their stable
// names and whether this user may open them.
std::string SerialPortsListText();

}  // namespace zmt::ctl
