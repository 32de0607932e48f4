#include "protocol/answer_reader.h"

#include "protocol/service_mode.h"

namespace zmt {

void AppendReceived(std::string& rxBuffer, char c) {
  if (c != '\0') rxBuffer += c;
}

void ApplyCap(std::string& rxBuffer) {
  // A run that never ends in CR LF is thrown away whole; what follows is
  // framed afresh. The memory goes back too: the buffer never holds more.
  if (rxBuffer.size() > kRxBufferCap) std::string().swap(rxBuffer);
}

std::optional<std::string> CutLine(std::string& rxBuffer) {
  const std::size_t end = rxBuffer.find("\r\n");
  if (end == std::string::npos) return std::nullopt;
  std::string line = rxBuffer.substr(0, end);
  rxBuffer.erase(0, end + 2);
  return line;
}

void ReadAnswers(const Console& console, Port& cp, std::uint16_t count,
                 const std::function<void(const std::string&)>& processAnswer) {
  std::string& rx = console.state.RxBuffer;
  for (int i = 0; i < count; ++i) AppendReceived(rx, cp.ReadChar());
  ApplyCap(rx);
  // Each line leaves the buffer before it is acted on, and service mode is
  // looked at anew for each: a status line holds for the lines behind it.
  while (const auto line = CutLine(rx)) {
    if (*line == "SS" || *line == "SR") {
      ApplyConfirmation(console);
    } else if (*line == "N") {
      ApplyNormalMode(console);
    } else if (console.state.ServiceActive) {
      processAnswer(*line);
    }
  }
}

}  // namespace zmt
