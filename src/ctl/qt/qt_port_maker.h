#pragma once
// The ports of a bench on Qt: each device its own QtPort, set up as the
// window would set it up for that link.
#include "ctl/bench_run.h"
#include "event/handler_guard.h"

namespace zmt::ctl {

PortMaker QtPortMaker(HandlerGuard& guard);

}  // namespace zmt::ctl
