#include "console/headless/headless_form.h"

namespace zmt::headless {

HeadlessForm::HeadlessForm() {
  for (const auto& item : design::kComItems) cbCom.AddItem(item);
  cbCom.SetItemIndex(0);
  for (const auto& item : design::kBaudItems) cbBaud.AddItem(item);
  cbBaud.SetItemIndex(0);
  cbParam.SetText("cbParam");
}

FormControls HeadlessForm::controls() {
  return FormControls{form,     chkCom,  shpCom,    chkTcp,     shpTCP,    cbCom,
                      edtTCP,   cbBaud,  edtPort,   chkService, shpService, pb1,
                      edtMachineID, lbCmd, cbCmd,   btnSend,    lbparam,   cbParam,
                      edtRecieve, mmRecieve, btnClose, tmr0,    tmr1,      box};
}

}  // namespace zmt::headless
