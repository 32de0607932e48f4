/*
 * Gives the headless main window's combo boxes their design-time entries and lists all its
 * controls in one FormControls.
 */
#include "console/headless/headless_form.h"

namespace zmt::headless {

HeadlessForm::HeadlessForm() {
  for (const auto& item : design::kComItems) cbCom.AddItem(item);
  // The index refers to an item already in the list, so filling comes first.
  cbCom.SetItemIndex(0);
  for (const auto& item : design::kBaudItems) cbBaud.AddItem(item);
  cbBaud.SetItemIndex(0);
  // This box has the editable DropDown style, so it starts with text instead of a chosen item.
  cbParam.SetText(design::kCbParamPlaceholder);
}

FormControls HeadlessForm::controls() {
  return FormControls{
      .form = form,
      .chkCom = chkCom,
      .shpCom = shpCom,
      .chkTcp = chkTcp,
      .shpTCP = shpTCP,
      .cbCom = cbCom,
      .edtTCP = edtTCP,
      .cbBaud = cbBaud,
      .edtPort = edtPort,
      .chkService = chkService,
      .shpService = shpService,
      .pb1 = pb1,
      .edtMachineID = edtMachineID,
      .lbCmd = lbCmd,
      .cbCmd = cbCmd,
      .btnSend = btnSend,
      .lbparam = lbparam,
      .cbParam = cbParam,
      .edtRecieve = edtRecieve,
      .mmRecieve = mmRecieve,
      .btnClose = btnClose,
      .tmr0 = tmr0,
      .tmr1 = tmr1,
      .box = box,
  };
}

}  // namespace zmt::headless
