#include "protocol/service_mode.h"

#include <utility>

#include "core/colours.h"
#include "core/integer_text.h"
#include "core/texts.h"
#include "protocol/service_frame.h"

namespace zmt {
namespace {

std::optional<std::uint8_t> MachineAddress(const FormControls& c) {
  return ReadMachineAddress(c.edtMachineID.Text());
}

// Refuses the click: the warning, then the box unticked with the guard set,
// so the click event that unticking raises (only after a tick) is swallowed.
void Refuse(const FormControls& c, const char* warning) {
  c.box.Show(MessageKind::Warning, warning);
  c.chkService.SetTag(1);
  c.chkService.SetChecked(false);
}

void Request(const Console& console, const AccessCode& code, std::uint8_t address) {
  const FormControls& c = console.c;
  // Written first: a request that never went out awaits nothing, and a
  // WaitingForService left true by a failed write would refuse every later
  // change of link, so no operator action could leave it.
  console.port.Write(ServiceRequestFrame(code, address));  // one write, all nine bytes
  console.state.WaitingForService = true;
  console.state.requestAbandoned = false;
  // A full interval from this request: the deadline of an abandoned one may
  // still be running, and it is not this request's.
  c.tmr1.SetEnabled(false);
  c.tmr1.SetEnabled(true);
  c.btnSend.SetEnabled(false);
  c.pb1.SetVisible(true);
  c.pb1.SetPosition(0);
  c.pb1.SetMax(c.tmr1.Interval() / 100);
  c.tmr0.SetEnabled(true);
}

void Leave(const Console& console) {
  const FormControls& c = console.c;
  if (console.state.ServiceActive) console.port.Write(kLeaveServiceCommand);
  c.tmr0.SetEnabled(false);
  // A request left while it waits stays outstanding, so that a late
  // confirmation still counts, but only until its own deadline: tmr1 runs
  // on and ends it there, or link changes would be refused for good when
  // no confirmation ever comes.
  if (console.state.WaitingForService) {
    console.state.requestAbandoned = true;
  } else {
    c.tmr1.SetEnabled(false);
  }
  c.pb1.SetVisible(false);
  c.shpService.SetBrushColour(kIndicatorOff);
}

}  // namespace

void ServiceClick(const Console& console, ReopenLostLink reopenLostLink) {
  const FormControls& c = console.c;
  ConsoleState& state = console.state;
  if (c.chkService.Tag() == 1) {
    c.chkService.SetTag(0);
    return;
  }
  const auto address = MachineAddress(c);
  if (!address) {
    Refuse(c, texts::kBadMachineId);
    return;
  }
  // A request with a code the file got wrong would only time out after six
  // seconds and leave the operator guessing; refuse it as plainly as a bad
  // address instead. Leaving needs no code.
  if (c.chkService.Checked() && !state.ServiceAccessCode) {
    Refuse(c, texts::kBadAccessCode);
    return;
  }
  reopenLostLink(console);
  if (c.chkService.Checked()) {
    Request(console, *state.ServiceAccessCode, *address);
  } else {
    Leave(console);
  }
  state.ServiceActive = false;
}

void ServiceProgressTick(const Console& console) {
  console.c.tmr1.SetEnabled(true);  // starts the timeout only if it is not running
  console.c.pb1.SetPosition(console.c.pb1.Position() + 1);
}

void ServiceTimeout(const Console& console) {
  const FormControls& c = console.c;
  c.tmr1.SetEnabled(false);
  if (!console.state.WaitingForService) return;
  console.state.WaitingForService = false;
  if (std::exchange(console.state.requestAbandoned, false)) {
    // Nobody waits for its answer any more: it ends without a word, and the
    // link is free again. Not by the box, which a refused tick may hold
    // ticked while its warning is open.
    c.btnSend.SetEnabled(true);
    return;
  }
  c.chkService.SetChecked(false);  // a whole leave pass, inside, when it was ticked
  c.btnSend.SetEnabled(true);
  c.tmr0.SetEnabled(false);
  c.box.Show(MessageKind::Warning, texts::kDeviceNotFound);
  c.pb1.SetVisible(false);
}

void ApplyConfirmation(const Console& console) {
  const FormControls& c = console.c;
  console.state.WaitingForService = false;
  console.state.requestAbandoned = false;
  console.state.ServiceActive = true;
  c.shpService.SetBrushColour(kIndicatorOn);
  c.btnSend.SetEnabled(true);
  c.pb1.SetVisible(false);
  c.tmr0.SetEnabled(false);
}

void ApplyNormalMode(const Console& console) {
  console.c.shpService.SetBrushColour(kIndicatorOff);
  console.state.ServiceActive = false;
}

}  // namespace zmt
