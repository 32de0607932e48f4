#pragma once
// The "Küldés" press: composes ":" code parameter ";" and writes it.
#include <optional>
#include <string>

#include "core/console_state.h"
#include "protocol/catalogue.h"

namespace zmt {

// The parameter field of a row for the text or choice in cbParam, or nothing
// when a typed value is not an integer text.
std::optional<std::string> ParameterField(int row, const ParamKind& kind, const std::string& typed,
                                          int choiceIndex);

// The command text of a row, or nothing when the parameter is refused.
std::optional<std::string> ComposeCommand(int row, const ParamKind& kind, const std::string& typed,
                                          int choiceIndex);

// btnSendClick. A write to a closed port raises, leaving the index unchanged.
void SendCommand(const Console& console);

}  // namespace zmt
