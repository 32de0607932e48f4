#pragma once
// The answer line reader: the port's data handler. It collects received
// characters in RxBuffer, cuts lines at CR LF, applies the status lines and
// hands every other line to the decoder while service mode is active.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/console_state.h"
#include "protocol/answer_lines.h"

namespace zmt {

// ApdWSPTriggerAvail: reads exactly `count` characters from `cp`, then cuts
// and handles every complete line, in order. A line whose processAnswer
// raises does not hold back the lines behind it: they answered the same
// command, and by the next event another may have been written. The errors
// are raised together once every line is handled (HandlerErrors).
void ReadAnswers(const Console& console, Port& cp, std::uint16_t count,
                 const std::function<void(std::string_view)>& processAnswer);

}  // namespace zmt
