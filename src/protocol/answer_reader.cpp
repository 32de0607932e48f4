#include "protocol/answer_reader.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "protocol/service_mode.h"

namespace zmt {

namespace {

void AppendReceived(std::string& rxBuffer, Port& cp, std::uint16_t count) {
  const std::size_t from = rxBuffer.size();
  cp.ReadInto(rxBuffer, count);
  // Byte 0 never reaches a line (a character read that finds nothing gives
  // 0 too, so a short read is the same as reading the whole count).
  rxBuffer.erase(
      std::remove(rxBuffer.begin() + static_cast<std::ptrdiff_t>(from), rxBuffer.end(), '\0'),
      rxBuffer.end());
}

void ApplyCap(std::string& rxBuffer) {
  // A run that never ends in CR LF is thrown away whole; what follows is
  // framed afresh. The memory goes back too: the buffer never holds more.
  if (rxBuffer.size() > kRxBufferCap) std::string().swap(rxBuffer);
}

// Lines are cut by position and the buffer is shortened once, when the event
// ends or a handler raises, so an event of many lines costs what its bytes
// cost. To everything but this reader, each line has left the buffer before
// it is acted on: nothing else reads RxBuffer meanwhile.
class LineCutter {
 public:
  explicit LineCutter(std::string& rx) : rx_(rx) {}
  ~LineCutter() { rx_.erase(0, start_); }
  LineCutter(const LineCutter&) = delete;
  LineCutter& operator=(const LineCutter&) = delete;

  std::optional<std::string_view> Next() {
    const std::size_t end = rx_.find("\r\n", start_);
    if (end == std::string::npos) return std::nullopt;
    const std::string_view line(rx_.data() + start_, end - start_);
    start_ = end + 2;
    return line;
  }

 private:
  std::string& rx_;
  std::size_t start_ = 0;
};

}  // namespace

void ReadAnswers(const Console& console, Port& cp, std::uint16_t count,
                 const std::function<void(std::string_view)>& processAnswer) {
  std::string& rx = console.state.RxBuffer;
  AppendReceived(rx, cp, count);
  ApplyCap(rx);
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
