#include "script/command_words.h"

#include <cstddef>
#include <cstdint>

#include "core/integer_text.h"
#include "core/utf8.h"
#include "protocol/catalogue.h"
#include "protocol/composer.h"
#include "script/script_texts.h"

namespace zmt {
namespace {

namespace st = script_texts;

const Command& RowCommand(int row) { return Commands.at(static_cast<std::size_t>(row)); }

// The values a Value row's device takes. The composer writes any 32-bit
// integer, as the window does ("ADR 256" as ":ADR100;", "-1" as
// ":ADRFFFFFFFF;"), which a device reads as another address or input than
// the one meant, so a script is held to these before anything is sent.
// SDN takes every 32-bit pattern ($FFFFFFFF and -1 alike).
struct ValueRange {
  std::string_view code;
  std::int32_t min;
  std::int32_t max;
};
constexpr ValueRange kValueRanges[] = {{"ADC", 0, 3}, {"ADR", 0, 255}};

bool InRange(int row, std::int32_t value) {
  for (const ValueRange& range : kValueRanges) {
    if (range.code == RowCommand(row).code) return value >= range.min && value <= range.max;
  }
  return true;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Allowed(int row) {
  const Command& command = RowCommand(row);
  if (command.paramKind == ParameterKind::Value) {
    return std::string(st::kIntegerWanted) + " (" + command.paramRange + ").";
  }
  std::string text = st::kChoicesWanted;
  for (std::size_t i = 0; i < command.choices.size(); ++i) {
    if (i > 0) text += "; ";
    text += DecimalText(static_cast<std::int32_t>(i)) + " = " + command.choices[i];
  }
  return text + ".";
}

PlanError Error(int row, std::string text) {
  return {std::string(RowCommand(row).code) + ": " + std::move(text)};
}

// The index a List parameter names: its text first, then plain digits.
std::optional<int> ChoiceIndex(int row, std::string_view parameter) {
  const auto& choices = RowCommand(row).choices;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (parameter == choices[i]) return static_cast<int>(i);
  }
  // Plain digits only: "+1", "$1" or " 1" name no choice.
  if (parameter.empty() || parameter.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  const auto index = TryReadInteger(parameter);
  if (!index || static_cast<std::size_t>(*index) >= choices.size()) return std::nullopt;
  return *index;
}

}  // namespace

// A word from a script or the command line goes into a message for the
// operator's terminal: its control characters (C1 too) are blanks.
std::string Quoted(std::string_view word) { return "„" + BlankControls(word, false) + "”"; }

int CommandRowAnyCase(std::string_view code) {
  // Longer than every code: no need to copy it.
  if (code.size() > 3) return -1;
  std::string upper(code);
  for (char& c : upper) c = Upper(c);
  return CommandRow(upper);
}

bool TakesParameter(int row) { return RowCommand(row).paramKind != ParameterKind::No; }

std::variant<PlannedCommand, PlanError> PlanCommand(std::string_view code,
                                                    std::optional<std::string_view> parameter) {
  const int row = CommandRowAnyCase(code);
  if (row < 0) {
    std::string known;
    for (const Command& command : Commands) {
      known += known.empty() ? "" : ", ";
      known += command.code;
    }
    return PlanError{st::kUnknownCommand + Quoted(code) + st::kKnownCommands + known + "."};
  }
  const Command& command = RowCommand(row);
  const ParamKind& kind = CatalogueParamKinds().at(static_cast<std::size_t>(row));
  if (!TakesParameter(row)) {
    if (parameter) return Error(row, st::kNoParameterAllowed + Quoted(*parameter) + ".");
    return PlannedCommand{row, *ComposeCommand(row, kind, "", -1)};
  }
  if (!parameter) return Error(row, st::kMissingParameter + Allowed(row));
  if (command.paramKind == ParameterKind::List) {
    const auto index = ChoiceIndex(row, *parameter);
    if (!index) return Error(row, Quoted(*parameter) + st::kNotAChoice + Allowed(row));
    return PlannedCommand{row, *ComposeCommand(row, kind, "", *index)};
  }
  const auto wire = ComposeCommand(row, kind, std::string(*parameter), -1);
  if (!wire) return Error(row, Quoted(*parameter) + st::kNotAnInteger + Allowed(row));
  if (!InRange(row, *TryReadInteger(*parameter))) {
    return Error(row, Quoted(*parameter) + st::kOutOfRange + Allowed(row));
  }
  return PlannedCommand{row, *wire};
}

std::variant<std::vector<PlannedCommand>, PlanError> PlanCommandWords(
    const std::vector<std::string>& words) {
  std::vector<PlannedCommand> planned;
  for (std::size_t at = 0; at < words.size();) {
    const std::string& code = words[at++];
    const int row = CommandRowAnyCase(code);
    std::optional<std::string_view> parameter;
    if (row >= 0 && TakesParameter(row) && at < words.size()) parameter = words[at++];
    auto one = PlanCommand(code, parameter);
    if (auto* error = std::get_if<PlanError>(&one)) return std::move(*error);
    planned.push_back(std::move(std::get<PlannedCommand>(one)));
  }
  return planned;
}

}  // namespace zmt
