#pragma once
// The main window's controls as the console logic sees them. Both the Qt
// window and the headless form hand out one of these.
#include "core/controls.h"

namespace zmt {

struct FormControls {
  Window& form;
  // Link group
  CheckBox& chkCom;
  Shape& shpCom;
  CheckBox& chkTcp;
  Shape& shpTCP;
  ComboBox& cbCom;
  Edit& edtTCP;
  ComboBox& cbBaud;
  Edit& edtPort;
  // Command group
  CheckBox& chkService;
  Shape& shpService;
  ProgressBar& pb1;
  Edit& edtMachineID;
  Label& lbCmd;
  ComboBox& cbCmd;
  Button& btnSend;
  Label& lbparam;
  ComboBox& cbParam;
  // Receive group
  Edit& edtRecieve;
  Memo& mmRecieve;
  Button& btnClose;
  // Components
  Timer& tmr0;
  Timer& tmr1;
  MessageBox& box;
};

}  // namespace zmt
