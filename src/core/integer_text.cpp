/*
 * Reads integers and decimal fractions from text and writes them back. The TryRead functions
 * accept a text only as a whole: a stray character, a missing digit or a value out of range gives
 * nothing rather than a partial result. TryReadInteger strips blanks and sign, then hands the
 * digits to the hexadecimal or the decimal helper, and ReadInteger turns its empty result into a
 * ConvertError. Range checks run digit by digit, before the accumulator could overflow.
 */
#include "core/integer_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/errors.h"

namespace zmt {
namespace {

// Returns the raw 32 bits; the sign is the caller's business. An empty text is refused, so a bare
// "$" or "0x" is no number.
std::optional<std::uint32_t> ReadHexPattern(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint32_t pattern = 0;
  int significant = 0;
  for (char c : digits) {
    const int d = HexDigitValue(c);
    if (d < 0) return std::nullopt;
    // Leading zeros do not count towards the eight digits that fit in 32 bits: "000000001" reads
    // as 1, while "123456789" is refused at its ninth digit, before the shift would push out the
    // first.
    if (significant > 0 || d != 0) ++significant;
    if (significant > 8) return std::nullopt;
    pattern = (pattern << 4) | static_cast<std::uint32_t>(d);
  }
  return pattern;
}

// Magnitude of a decimal number, or nothing when it exceeds what a signed
// 32-bit value can hold with a sign (2147483648).
std::optional<std::uint32_t> ReadDecimalMagnitude(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checking after each digit keeps the next value * 10 + 9 far inside 64 bits, however long the
    // text is.
    if (value > 2147483648ULL) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::int32_t> TryReadInteger(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
    negative = text[pos] == '-';
    ++pos;
  }
  std::string_view rest = text.substr(pos);

  // Stays unset for a decimal text. Set but empty is a different case: a prefix with no digits
  // after it, which must fail and not be read as decimal.
  std::optional<std::string_view> hexDigits;
  if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) {
    hexDigits = rest.substr(1);
  } else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
    hexDigits = rest.substr(2);
  }

  if (hexDigits) {
    const auto pattern = ReadHexPattern(*hexDigits);
    if (!pattern) return std::nullopt;
    // Two's complement of the 32-bit pattern; a "-" negates it (wrapping as
    // the 32-bit machine does for the pattern 80000000).
    const std::uint32_t result = negative ? (0u - *pattern) : *pattern;
    return static_cast<std::int32_t>(result);
  }

  const auto magnitude = ReadDecimalMagnitude(rest);
  if (!magnitude) return std::nullopt;
  // The magnitude may be 2147483648, which only fits with a minus sign. Subtracting it from 0u
  // gives the pattern 80000000, the lowest 32-bit value; the next line refuses the same magnitude
  // without the sign.
  if (negative) return static_cast<std::int32_t>(0u - *magnitude);
  if (*magnitude > 2147483647u) return std::nullopt;
  return static_cast<std::int32_t>(*magnitude);
}

std::int32_t ReadInteger(std::string_view text) {
  if (const auto value = TryReadInteger(text)) return *value;
  throw ConvertError(std::string(text));
}

std::string HexText(std::int32_t value, int minWidth) {
  char buffer[16];
  // The value 10 with width 4 gives 000A, and -1 gives FFFFFFFF at any width up to 8. Keep
  // minWidth at 15 or below: the buffer has room for 15 characters and the terminator, and
  // snprintf cuts off the rest.
  std::snprintf(buffer, sizeof buffer, "%0*X", minWidth, static_cast<std::uint32_t>(value));
  return buffer;
}

std::string DecimalText(std::int32_t value) { return std::to_string(value); }

std::optional<std::int64_t> TryReadDecimal(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  // Accumulated negative, so the most negative value reads as well.
  std::int64_t value = 0;
  constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    const int digit = ch - '0';
    // Tests whether value * 10 - digit would pass the lowest value, without computing it. Division
    // truncates towards zero, which makes the bound exact: at -922337203685477580 a further 8 is
    // accepted and reaches the minimum, while a 9 moves the bound to -922337203685477579 and is
    // refused.
    if (value < (kLowest + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (!negative) {
    // The minimum has no positive counterpart in 64 bits, so 9223372036854775808 without a sign is
    // refused instead of overflowing on negation.
    if (value == kLowest) return std::nullopt;
    return -value;
  }
  return value;
}

std::string DecimalText64(std::int64_t value) { return std::to_string(value); }

std::optional<double> TryReadDecimalFraction(std::string_view text) {
  std::string plain;
  std::size_t at = 0;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    // A plus sign is accepted but not copied, because from_chars does not take one.
    if (text[0] == '-') plain += '-';
    at = 1;
  }
  // Copies the run of digits at the current position into plain, moves past it and returns its
  // length. Leading zeros count towards the limit of 15.
  const auto digits = [&] {
    const std::size_t from = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') plain += text[at++];
    return at - from;
  };
  const std::size_t whole = digits();
  if (whole == 0 || whole > 15) return std::nullopt;
  if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
    // Either separator becomes the point from_chars expects, so "9,5" is converted as "9.5".
    // Digits are required on both sides: "5." and ".5" are refused.
    plain += '.';
    ++at;
    const std::size_t fraction = digits();
    if (fraction == 0 || fraction > 15) return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;
  // from_chars, not strtod: the C locale's separator must not decide.
  double value = 0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
  return value == 0 ? 0.0 : value;  // "-0" reads as 0
}

std::optional<std::string> FiniteDecimalText(double value, char separator) {
  if (!std::isfinite(value)) return std::nullopt;
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return std::nullopt;
  std::string text(buffer, end);
  // Only the decimal point is replaced. A large value may come out with an exponent, such as
  // 1e+22, and has no point to replace.
  for (char& c : text) c = c == '.' ? separator : c;
  return text;
}

std::string DecimalFractionText(double value) { return FiniteDecimalText(value).value_or("?"); }

}  // namespace zmt
