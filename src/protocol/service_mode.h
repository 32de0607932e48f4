#pragma once
// The device's service mode: the "Szervízmód" box's click pass, the progress
// tick and the answer timeout, and the effects of the status lines "SS"/"SR"
// (confirmation) and "N" (normal mode), which the answer reader applies.
#include "core/console_state.h"

namespace zmt {

// reopenLostLink: the link selector's way to open again a link that ended
// by itself, called once the click has passed its checks, so that the
// request or the leave goes out on a live link.
using ReopenLostLink = void (*)(const Console& console);
void ServiceClick(const Console& console, ReopenLostLink reopenLostLink);  // chkServiceClick
void ServiceProgressTick(const Console& console);                          // tmr0Timer
void ServiceTimeout(const Console& console);                               // tmr1Timer

void ApplyConfirmation(const Console& console);  // "SS" or "SR"
void ApplyNormalMode(const Console& console);    // "N"

}  // namespace zmt
