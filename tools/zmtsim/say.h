#pragma once
// What the simulator tells the operator watching: one line at a time on
// stdout, which main() keeps line-buffered even into a pipe.
#include <cstdio>
#include <string>

namespace zmtsim {

inline void Say(const std::string& line) { std::printf("%s\n", line.c_str()); }

}  // namespace zmtsim
