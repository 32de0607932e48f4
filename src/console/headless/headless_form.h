#pragma once
// One headless control of each of the main window's, with its design-time
// values, and the loop, guard and error reporting they run on.
#include "core/form_controls.h"
#include "console/headless/headless_controls.h"
#include "console/window_design.h"

namespace zmt::headless {

struct HeadlessForm {
  HeadlessForm();

  HeadlessLoop loop;
  HErrorPresenter presenter;
  ErrorReporter reporter{loop, presenter};
  HandlerGuard guard{reporter};

  HWindow form{guard};
  HCheckBox chkCom{guard};
  HShape shpCom;
  HCheckBox chkTcp{guard};
  HShape shpTCP;
  HComboBox cbCom{guard, ComboStyle::DropDownList};
  HEdit edtTCP{design::kDefaultAddress};
  HComboBox cbBaud{guard, ComboStyle::DropDownList};
  HEdit edtPort{design::kDefaultPort};
  HCheckBox chkService{guard};
  HShape shpService;
  HProgressBar pb1;
  HEdit edtMachineID{design::kDefaultMachineId};
  HLabel lbCmd{"lbCmd"};
  HComboBox cbCmd{guard, ComboStyle::DropDownList};
  HButton btnSend{guard};
  HLabel lbparam{"lbparam"};
  HComboBox cbParam{guard, ComboStyle::DropDown};
  HEdit edtRecieve{"edtRecieve"};
  HMemo mmRecieve;
  HButton btnClose{guard};
  HTimer tmr0{loop, guard, design::kTmr0Interval};
  HTimer tmr1{loop, guard, design::kTmr1Interval};
  HMessageBox box;

  FormControls controls();
};

}  // namespace zmt::headless
