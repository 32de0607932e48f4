// Any bytes as a counter file: the parser gives a number only for blanks,
// digits and blanks, at most kCounterEnd, and that number written back
// reads as itself; anything past kMaxCounterBytes is never a number.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/integer_text.h"
#include "fuzz/check.h"
#include "run/identifier_counter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  const auto value = zmt::ParseCounterText(text);
  if (!value) return 0;
  ZMT_FUZZ_CHECK(size <= zmt::kMaxCounterBytes);
  ZMT_FUZZ_CHECK(*value <= zmt::kCounterEnd);
  bool digit = false;
  for (const char c : text) {
    const bool isDigit = c >= '0' && c <= '9';
    ZMT_FUZZ_CHECK(isDigit || c == ' ' || c == '\t' || c == '\r' || c == '\n');
    digit = digit || isDigit;
  }
  ZMT_FUZZ_CHECK(digit);
  const std::string written = zmt::DecimalText64(static_cast<std::int64_t>(*value)) + "\n";
  ZMT_FUZZ_CHECK(zmt::ParseCounterText(written) == value);
  return 0;
}
