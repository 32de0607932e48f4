// Any text read as an integer: the reader never fails in any other way than
// saying "no", and every number it reads is written back as a text it reads
// as the same number, in decimal and in hexadecimal.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/integer_text.h"
#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  const auto value = zmt::TryReadInteger(text);
  bool raised = false;
  try {
    ZMT_FUZZ_CHECK(zmt::ReadInteger(text) == value);
  } catch (const zmt::ConvertError&) {
    raised = true;
  }
  ZMT_FUZZ_CHECK(raised == !value.has_value());
  if (value) {
    ZMT_FUZZ_CHECK(zmt::TryReadInteger(zmt::DecimalText(*value)) == value);
    ZMT_FUZZ_CHECK(zmt::TryReadInteger("$" + zmt::HexText(*value, 1)) == value);
    ZMT_FUZZ_CHECK(zmt::HexText(*value, 8).size() == 8);
  }
  return 0;
}
