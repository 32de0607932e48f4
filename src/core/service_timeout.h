#pragma once
// How long a service request waits for "SS"/"SR": the window's tmr1 and
// zmtctl's runs both keep to it.
#include <cstdint>

namespace zmt {

inline constexpr std::int64_t kServiceTimeoutMs = 6000;

}  // namespace zmt
