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

// Kind words, compared as exact texts.
inline constexpr const char* kKindValue = "Value";
inline constexpr const char* kKindList = "List";
inline constexpr const char* kKindNo = "No";

struct Command {
  const char* caption;                   // shown in cbCmd
  const char* code;                      // sent on the wire, shown in lbCmd
  const char* paramKind;                 // kKindValue, kKindList or kKindNo
  std::span<const char* const> choices;  // the "List" parameter's texts, by index
  const char* paramRange;                // hint shown in lbparam for "Value" commands
  const char* paramFormat;               // "DEC" or "HEX"
  const char* answerFormat;              // "C", "HEX", "HEXDEC" or "DEC"
};

inline constexpr int kCommandCount = 11;
extern const std::array<Command, kCommandCount> Commands;

// The row of the command with this code (exactly as sent), or -1.
int CommandRow(std::string_view code);
// The row of a code this program itself names; raises std::out_of_range
// for a code the table does not hold.
int RowOf(std::string_view code);

// Builds the list parallel to Commands, with the choice lists.
ParamKindList BuildParamKinds();

// Start-up: the captions into cbCmd, first one selected (no change handler).
void FillCommandBox(ComboBox& cbCmd);

// The change handler of cbCmd: shows the code and prepares cbParam.
void PresentSelectedCommand(const Console& console);

}  // namespace zmt
