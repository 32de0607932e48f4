#pragma once
// The ports of a bench on Qt: each device its own QtPort, set up as the
// window would set it up for that link.
#include "ctl/bench_run.h"
#include "event/handler_guard.h"

namespace zmt::ctl {

// `stableSerialNames`: a serial device is opened by its /dev/serial/by-id
// name when it has one, so that a link opened again after a re-plug finds
// the same adapter.
PortMaker QtPortMaker(HandlerGuard& guard, bool stableSerialNames = false);

}  // namespace zmt::ctl
