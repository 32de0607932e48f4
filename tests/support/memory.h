#pragma once
// This process's resident memory, from /proc, for tests that show a stream
// cannot bloat the console.
#include <fstream>
#include <string>

namespace zmt::test_support {

inline long StatusKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

// Under AddressSanitizer freed memory is held in quarantine (256 MB by
// default), so resident memory says nothing about the program's own use.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kResidentMemoryIsMeaningful = false;
#else
inline constexpr bool kResidentMemoryIsMeaningful = true;
#endif

inline long ResidentKilobytes() { return StatusKilobytes("VmRSS"); }
inline long PeakResidentKilobytes() { return StatusKilobytes("VmHWM"); }

// Starts the peak anew from the memory in use now (Linux 4.0 and later).
inline void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace zmt::test_support
