// Any bytes as a serial lock file: the reader says who holds the device or
// nothing, never reads past what it was given, and a holder it names has a
// positive process id and a host without a line break.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/check.h"
#include "link/serial_lock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  if (const auto owner = zmt::ParseLockFile(text)) {
    ZMT_FUZZ_CHECK(owner->pid > 0);
    ZMT_FUZZ_CHECK(owner->host.find('\n') == std::string::npos);
    ZMT_FUZZ_CHECK(owner->host.size() <= size);
  }
  return 0;
}
