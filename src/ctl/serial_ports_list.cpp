/*
 * Asks for the serial devices at each call and returns them as formatted text.
 */
#include "ctl/serial_ports_list.h"

#include "link/serial_inventory.h"

namespace zmt::ctl {

std::string SerialPortsListText() { return FormatSerialDevices(ListSerialDevices()); }

}  // namespace zmt::ctl
