#pragma once
// The one place where texts become numbers and numbers become texts.
// Every reader of a number (composer, machine address, settings, decoder)
// goes through these functions so that all of them accept the same texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zmt {

// Reads a signed 32-bit integer text: leading blanks, one optional sign
// directly before the number, decimal or hexadecimal ($, x, X, 0x, 0X),
// nothing after the last digit. Returns nothing for any other text.
std::optional<std::int32_t> TryReadInteger(std::string_view text);

// Reads base 10 exactly as DecimalText writes it (leading zeros allowed):
// an optional "-", then digits, nothing else; nothing past 64 bits.
std::optional<std::int64_t> TryReadDecimal(std::string_view text);

// As TryReadInteger, but a text that is not an integer text raises ConvertError.
std::int32_t ReadInteger(std::string_view text);

// The value of one hexadecimal digit (0-9, A-F, a-f); -1 for any other byte.
int HexDigitValue(char c);

// Upper-case hexadecimal of the value's 32-bit pattern, zero-padded to at
// least minWidth digits (negative values always give eight digits).
std::string HexText(std::int32_t value, int minWidth);

// Base 10 with a leading "-" for negative values and no leading zeros.
std::string DecimalText(std::int32_t value);
// The same for 64 bits.
std::string DecimalText64(std::int64_t value);

// A measured value or a limit as a person writes it: an optional sign,
// 1 to 15 digits, and optionally "." or "," with 1 to 15 more digits
// ("3300", "-2", "9,5", "0.25"). Nothing for any other text.
std::optional<double> TryReadDecimalFraction(std::string_view text);
// The shortest text that reads back as the same value, "." as separator
// ("3300", "9.5"); "?" for an infinity or NaN.
std::string DecimalFractionText(double value);
// The same with `separator` before the decimals ("9,5" for a Hungarian
// reader); nothing for an infinity or NaN, which each form writes its own
// way. Every number a person or a file is shown goes through here.
std::optional<std::string> FiniteDecimalText(double value, char separator = '.');

}  // namespace zmt
