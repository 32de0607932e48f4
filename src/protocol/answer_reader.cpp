#include "protocol/answer_reader.h"

#include <vector>

#include "core/errors.h"
#include "protocol/answer_lines.h"
#include "protocol/service_mode.h"

namespace zmt {

void ReadAnswers(const Console& console, Port& cp, std::uint16_t count,
                 const std::function<void(std::string_view)>& processAnswer) {
  std::string& rx = console.state.RxBuffer;
  TakeReceived(rx, cp, count);
  // Service mode is looked at anew for each line: a status line holds for
  // the lines behind it.
  std::vector<std::string> errors;  // at most one a line of this event
  {
    LineCutter cutter(rx);
    while (const auto line = cutter.Next()) {
      if (*line == "SS" || *line == "SR") {
        ApplyConfirmation(console);
      } else if (*line == "N") {
        ApplyNormalMode(console);
      } else if (console.state.ServiceActive) {
        try {
          processAnswer(*line);
        } catch (const std::exception& error) {
          errors.emplace_back(error.what());
        }
      }
    }
  }
  if (!errors.empty()) throw HandlerErrors(std::move(errors));
}

}  // namespace zmt
