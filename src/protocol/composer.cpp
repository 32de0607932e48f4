/*
 * Turns the selected command and its parameter into wire text and writes it to the port.
 * SendCommand passes the box contents to ComposeCommand, which wraps the field from
 * ParameterField; an empty optional travels back up as a refusal and becomes a warning.
 */
#include "protocol/composer.h"

#include <string_view>

#include "core/integer_text.h"
#include "core/texts.h"

namespace zmt {
namespace {

// Pads with one zero: 2 gives "02", 12 stays "12".
std::string TwoDigits(int value) {
  std::string text = DecimalText(value);
  return text.size() < 2 ? "0" + text : text;
}

}  // namespace

std::optional<std::string> ParameterField(int row, const ParamKind& kind, const std::string& typed,
                                          int choiceIndex) {
  const Command& command = Commands.at(static_cast<std::size_t>(row));
  const std::string_view code = command.code;
  // An empty string is a valid field, unlike nullopt: "VDD" goes out as ":VDD;".
  if (kind.kind == ParameterKind::No) return std::string();
  if (kind.kind == ParameterKind::List) {
    return code == "CH" ? TwoDigits(choiceIndex) : DecimalText(choiceIndex);
  }
  const auto value = TryReadInteger(typed);
  if (!value) return std::nullopt;
  if (command.paramFormat == ParamFormat::Hex) {
    // Two digits for the address, eight for the identifier: a typed 16 is sent as ":ADR10;".
    return HexText(*value, code == "ADR" ? 2 : 8);
  }
  return typed;  // decimal: exactly as typed, blanks and prefixes included
}

std::optional<std::string> ComposeCommand(int row, const ParamKind& kind, const std::string& typed,
                                          int choiceIndex) {
  const auto field = ParameterField(row, kind, typed, choiceIndex);
  if (!field) return std::nullopt;
  return ":" + std::string(Commands.at(static_cast<std::size_t>(row)).code) + *field + ";";
}

void SendCommand(const Console& console) {
  const FormControls& c = console.c;
  ConsoleState& state = console.state;
  // Cleared before the checks, so a refused press leaves no earlier command behind as the last
  // one.
  state.LastCmdText.clear();
  if (!c.chkService.Checked()) {
    c.box.Show(MessageKind::Warning, texts::kSendOnlyInServiceMode);
    return;
  }
  c.edtRecieve.SetText("");
  const int row = c.cbCmd.ItemIndex();
  const auto command = ComposeCommand(row, state.ParamKinds.at(static_cast<std::size_t>(row)),
                                      c.cbParam.Text(), c.cbParam.ItemIndex());
  if (!command) {
    c.box.Show(MessageKind::Warning, texts::kBadNumber);
    return;
  }
  state.LastCmdText = *command;
  console.port.Write(state.LastCmdText);
  // Set only after the write has returned, so the index keeps naming the last command whose write
  // succeeded.
  state.LastCmdIndex = c.cbCmd.ItemIndex();
}

}  // namespace zmt
