#pragma once
// The choice between the serial and the TCP link: the click handlers of
// "Soros port" and "TCP/IP". At most one of the two boxes is ticked.
#include "core/form_controls.h"
#include "core/port.h"

namespace zmt {

struct LinkContext {
  const FormControls& c;
  Port& port;
  const bool& waitingForService;  // link changes are refused while a request is outstanding
};

void SerialLinkClick(const LinkContext& link);  // chkComClick
void TcpLinkClick(const LinkContext& link);     // chkTcpClick

}  // namespace zmt
