#pragma once
// The choice between the serial and the TCP link: the click handlers of
// "Soros port" and "TCP/IP". At most one of the two boxes is ticked.
// Link changes are refused while a service request is outstanding.
#include "core/console_state.h"

namespace zmt {

void SerialLinkClick(const Console& link);  // chkComClick
void TcpLinkClick(const Console& link);     // chkTcpClick

// A TCP link whose box is still ticked but whose connection ended by itself
// (refused or dropped) connects again and is shown open; nothing while it
// is open, nor for a serial link, whose loss unticks its box. A service
// click calls this before its request goes out.
void ReopenLostTcpLink(const Console& link);

// The link ended by itself (the port has closed): the window shows it.
// A vanished serial device is reported once and leaves the link as the
// operator's untick of "Soros port" does; a TCP connection that did not
// come up (refused, no route, no answer) is reported and its indicator turns
// red with the box still ticked, so the next service request connects again;
// a dropped one only turns red; a host name that did not resolve ends as a
// failed open of "TCP/IP" does. A service request outstanding on a link
// that never came up ends with that report, not with a second one later.
void LinkLost(const Console& link, const LinkLoss& loss);  // ApdWSPLinkLost

}  // namespace zmt
