#pragma once
// The eleven commands the console can send: one row each, holding all that
// is known of the command (its texts, its parameter and its answer). Every
// program that speaks to the device looks a command up here by its code.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/console_state.h"

namespace zmt {

// How a typed parameter is sent: as typed (decimal) or as hexadecimal
// digits; None for a command that takes no typed value.
enum class ParamFormat { None, Dec, Hex };

// What an answer holds: C an acknowledgement, Hex one hexadecimal number,
// HexDec the parameter record (hexadecimal fields shown as decimals), Dec
// the device's text.
enum class AnswerFormat { C, Hex, HexDec, Dec };

struct Command {
  const char* caption;  // shown in cbCmd
  const char* code;     // sent on the wire, shown in lbCmd
  ParameterKind paramKind;
  std::span<const char* const> choices;  // the list parameter's texts, by index
  const char* paramRange;                // hint shown in lbparam for a typed value
  ParamFormat paramFormat;
  AnswerFormat answerFormat;
  // What a numeric answer counts, in a plan's unit words ("mV"); empty
  // where the answer is no quantity (an acknowledgement, a text, the
  // identifier).
  const char* answerUnit;
};

inline constexpr int kCommandCount = 11;
extern const std::array<Command, kCommandCount> Commands;

// The row of the command with this code (exactly as sent), or -1.
int CommandRow(std::string_view code);
// The row of a code this program itself names; raises std::out_of_range
// for a code the table does not hold.
int RowOf(std::string_view code);

// The list parallel to Commands, with the choice lists: made once, the
// same table for every caller.
const ParamKindList& CatalogueParamKinds();

// Start-up: the captions into cbCmd, first one selected (no change handler).
void FillCommandBox(ComboBox& cbCmd);

// The change handler of cbCmd: shows the code and prepares cbParam.
void PresentSelectedCommand(const Console& console);

}  // namespace zmt
