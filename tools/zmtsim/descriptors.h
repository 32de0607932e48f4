#pragma once
// The file descriptors a run of the simulator can come to hold at once, and
// making sure the process may open that many before it starts: a bench that
// ran out would find out only when a client connects, and poll would then
// wake at once, forever, for the client it cannot accept.
#include <optional>
#include <string>

#include "options.h"

namespace zmtsim {

// Raises the soft limit up to the hard one if it must; the reason, as one
// line for the operator, if even that is not enough.
std::optional<std::string> ReserveDescriptors(const Options& options);

}  // namespace zmtsim
