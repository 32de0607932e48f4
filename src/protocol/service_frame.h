#pragma once
// What goes on the wire to switch the device's service mode: the 9-byte
// request (access code, then the machine address as one byte) and the leave
// command; and the access code as the settings file spells it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/console_state.h"

namespace zmt {

inline constexpr AccessCode kDefaultAccessCode{0x5A, 0x13, 0xB7, 0x2C, 0x91, 0x6E, 0xD4, 0x38};
inline constexpr const char* kLeaveServiceCommand = ":NORM;";

// Exactly 16 hexadecimal digits, either case; nothing for any other text.
std::optional<AccessCode> ParseAccessCode(std::string_view text);

// The setting's value: the default when the file names none, nothing when
// what it names is no access code.
std::optional<AccessCode> AccessCodeSetting(const std::optional<std::string>& text);

// The machine address as the operator writes it: an integer text from 0 to
// 255; nothing for any other text.
std::optional<std::uint8_t> ReadMachineAddress(std::string_view text);

std::string ServiceRequestFrame(const AccessCode& code, std::uint8_t address);

}  // namespace zmt
