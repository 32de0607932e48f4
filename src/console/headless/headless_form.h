/*
 * Bundles an in-memory main window that a test can drive without a display. The controls share one
 * loop and one guard: operator actions on them and time advanced on the loop are what set handlers
 * running.
 */
#pragma once
// One headless control of each of the main window's, with its design-time
// values, and the loop, guard and error reporting they run on.
#include "console/headless/headless_controls.h"
#include "console/window_design.h"
#include "core/form_controls.h"

namespace zmt::headless {

struct HeadlessForm {
  HeadlessForm();

  // Members are built in declaration order, and each of these five is handed to a later one: loop
  // to presenter, both to reporter, reporter to guard, loop and guard to input. Keep them in this
  // order and above the controls.
  HeadlessLoop loop;
  HErrorPresenter presenter{&loop};
  ErrorReporter reporter{loop, presenter};
  HandlerGuard guard{reporter};
  OperatorInput input{loop, guard};

  HWindow form{input};
  HCheckBox chkCom{input};
  HShape shpCom;
  HCheckBox chkTcp{input};
  HShape shpTCP;
  HComboBox cbCom{input, ComboStyle::DropDownList};
  HEdit edtTCP{design::kDefaultAddress};
  HComboBox cbBaud{input, ComboStyle::DropDownList};
  HEdit edtPort{design::kDefaultPort};
  HCheckBox chkService{input};
  HShape shpService;
  HProgressBar pb1;
  HEdit edtMachineID{design::kDefaultMachineId};
  HLabel lbCmd{design::kLbCmdPlaceholder};
  HComboBox cbCmd{input, ComboStyle::DropDownList};
  HButton btnSend{input};
  HLabel lbparam{design::kLbParamPlaceholder};
  HComboBox cbParam{input, ComboStyle::DropDown};
  HEdit edtRecieve{design::kEdtRecievePlaceholder};
  HMemo mmRecieve{design::kMmRecievePlaceholder};
  HButton btnClose{input};
  HTimer tmr0{loop, guard, design::kTmr0Interval};
  HTimer tmr1{loop, guard, design::kTmr1Interval};
  HMessageBox box{loop};

  FormControls controls();
};

}  // namespace zmt::headless
