#pragma once
// The console's state besides its controls, in one place, and the context
// every unit of the console works on: the controls, the port and this state.
// TForm1 is this state, so its fields keep their names.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/form_controls.h"
#include "core/port.h"

namespace zmt {

// What a command takes as its parameter: a value typed in, one of a list of
// choices, or nothing.
enum class ParameterKind { Value, List, No };

// A command's parameter kind and, for a list, its choices; one per
// catalogue row.
struct ParamKind {
  ParameterKind kind = ParameterKind::No;
  std::vector<std::string> choices;  // only for ParameterKind::List
};
using ParamKindList = std::vector<ParamKind>;

// The 8 bytes that open service mode, before the machine address.
using AccessCode = std::array<std::uint8_t, 8>;

// The answer reader's search for the access code (protocol/access_code_mask).
class AccessCodeMask;

struct ConsoleState {
  ParamKindList ParamKinds;
  // Received characters not yet cut into answer lines.
  std::string RxBuffer;
  // Not the design's: where the access code lies in what was received (a
  // device that echoes the request sends it back), so that an error that
  // quotes an answer line quotes it masked. Made at the first read.
  std::shared_ptr<AccessCodeMask> RxCodeMask;
  // From the service request until "SS"/"SR" or its timeout.
  bool WaitingForService = false;
  // From "SS"/"SR" until "N" or the next click pass that passes the address check.
  bool ServiceActive = false;
  // Not the design's: the operator unticked "Szervízmód" while the request
  // waited. It still waits (a late "SS" still counts) until its own
  // deadline, which then ends it without a word.
  bool requestAbandoned = false;
  // The catalogue row of the last command written; -1 before the first.
  std::int32_t LastCmdIndex = -1;
  // The last composed command text, the prefix of log lines.
  std::string LastCmdText;
  // The service access code, a setting; empty when the settings file holds
  // a value that is no access code, so that no request goes out with it.
  std::optional<AccessCode> ServiceAccessCode;
};

struct Console {
  FormControls c;  // references, copied: a Console never outlives a temporary
  Port& port;
  ConsoleState& state;
};

}  // namespace zmt
