#pragma once
// The indicator colours, in one place.
#include <cstdint>

namespace zmt {

struct Colour {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};

inline constexpr Colour kIndicatorOff{255, 0, 0};  // red
inline constexpr Colour kIndicatorOn{0, 128, 0};   // green

}  // namespace zmt
