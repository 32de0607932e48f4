/*
 * Checks the access code and machine address given as text and packs them into the binary request
 * frame. Both parsers return nothing for bad text, so a frame is built from complete values.
 */
#include "protocol/service_frame.h"

#include "core/integer_text.h"

namespace zmt {

std::optional<AccessCode> ParseAccessCode(std::string_view text) {
  if (text.size() != 2 * AccessCode{}.size()) return std::nullopt;
  AccessCode code{};
  for (std::size_t i = 0; i < code.size(); ++i) {
    const int high = HexDigitValue(text[2 * i]);
    const int low = HexDigitValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // Two digits make one byte: "5A" is 5 * 16 + 10 = 90.
    code[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return code;
}

std::optional<AccessCode> AccessCodeSetting(const std::optional<std::string>& text) {
  // Only a missing setting gets the default; a malformed one yields nothing, so the mistake stays
  // visible to the caller.
  if (!text) return kDefaultAccessCode;
  return ParseAccessCode(*text);
}

std::string ServiceRequestFrame(const AccessCode& code, std::uint8_t address) {
  std::string frame(code.begin(), code.end());
  // Address 0 adds a zero byte, so the frame must be handled by its size, not as a C string.
  frame += static_cast<char>(address);
  return frame;
}

std::optional<std::uint8_t> ReadMachineAddress(std::string_view text) {
  const auto value = TryReadInteger(text);
  // Checked before narrowing, which would turn 256 into address 0.
  if (!value || *value < 0 || *value > 255) return std::nullopt;
  return static_cast<std::uint8_t>(*value);
}

}  // namespace zmt
