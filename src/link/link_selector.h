#pragma once
// The choice between the serial and the TCP link: the click handlers of
// "Soros port" and "TCP/IP". At most one of the two boxes is ticked.
// Link changes are refused while a service request is outstanding.
#include "core/console_state.h"

namespace zmt {

void SerialLinkClick(const Console& link);  // chkComClick
void TcpLinkClick(const Console& link);     // chkTcpClick

}  // namespace zmt
