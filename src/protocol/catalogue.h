#pragma once
// The eleven commands the console can send, and the parameter kinds with
// their choice lists.
#include <array>
#include <string>
#include <vector>

#include "core/console_state.h"

namespace zmt {

struct Command {
  const char* caption;       // shown in cbCmd
  const char* code;          // sent on the wire, shown in lbCmd
  const char* paramRange;    // hint shown in lbparam for "Value" commands
  const char* paramFormat;   // "DEC" or "HEX"
  const char* answerFormat;  // "C", "HEX", "HEXDEC" or "DEC"
};

inline constexpr int kCommandCount = 11;
extern const std::array<Command, kCommandCount> Commands;

// Kind words, compared as exact texts.
inline constexpr const char* kKindValue = "Value";
inline constexpr const char* kKindList = "List";
inline constexpr const char* kKindNo = "No";

// Rows the other units look up by position.
inline constexpr int kRowBaud = 2;     // "BR"
inline constexpr int kRowChannel = 3;  // "CH"
inline constexpr int kRowPower = 7;    // "PW"

// Builds the list parallel to Commands, with the three choice lists.
ParamKindList BuildParamKinds();

// Start-up: the captions into cbCmd, first one selected (no change handler).
void FillCommandBox(ComboBox& cbCmd);

// The change handler of cbCmd: shows the code and prepares cbParam.
void PresentSelectedCommand(const Console& console);

}  // namespace zmt
