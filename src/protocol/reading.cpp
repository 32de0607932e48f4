/*
 * Recovers numbers from commands already sent and from readings, returning nothing wherever a
 * number would be misleading.
 */
#include "protocol/reading.h"

#include "core/integer_text.h"
#include "protocol/catalogue.h"

namespace zmt {

std::optional<std::int64_t> ParameterSent(int row, std::string_view command) {
  if (row < 0 || row >= kCommandCount) return std::nullopt;
  const Command& entry = Commands[static_cast<std::size_t>(row)];
  const std::string_view code = entry.code;
  if (entry.paramKind == ParameterKind::No) return std::nullopt;
  // The length test comes first: it keeps front() and back() off an empty text and the subtraction
  // below from wrapping.
  if (command.size() < code.size() + 2 || command.front() != ':' || command.back() != ';' ||
      command.substr(1, code.size()) != code) {
    return std::nullopt;
  }
  // For ":ADC1;" this takes one character from position 4, "1".
  const std::string_view field = command.substr(1 + code.size(), command.size() - code.size() - 2);
  const bool hex = entry.paramKind == ParameterKind::Value && entry.paramFormat == ParamFormat::Hex;
  // The composer wrote these digits without a prefix; "$" makes "10" read as 16, not ten.
  const auto value = TryReadInteger(hex ? "$" + std::string(field) : std::string(field));
  if (!value) return std::nullopt;
  return *value;
}

std::optional<std::string> IdentifierOf(const Reading& reading) {
  if (reading.refused || !reading.value || reading.row != CommandRow("GDN")) return std::nullopt;
  // Made unsigned before it is widened; widening first would keep -1 negative.
  return DecimalText64(static_cast<std::uint32_t>(*reading.value));
}

}  // namespace zmt
