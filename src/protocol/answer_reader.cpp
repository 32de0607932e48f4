#include "protocol/answer_reader.h"

#include <memory>
#include <optional>
#include <vector>

#include "core/errors.h"
#include "protocol/access_code_mask.h"
#include "protocol/answer_decoder.h"
#include "protocol/answer_lines.h"
#include "protocol/service_mode.h"

namespace zmt {
namespace {

// The line with each byte of the access code, and each byte that may still
// prove to be one, as '*'. The latter are the bytes before the line's end
// (CR LF included) that begin the code as the search stood there: a byte
// that begins the code is the code's as much as a marked one, and the
// quote is then the same however the reads split the bytes after the line.
// The asterisk is the one the record's raw_hex writes for a masked byte,
// one for each byte, so the quote keeps its length and the device's other
// bytes their places.
std::optional<std::string> MaskedLine(const AccessCodeMask& mask, std::string_view line,
                                      std::uint64_t at) {
  const std::vector<bool> marks = mask.Marks(at, line.size());
  const std::uint64_t end = at + line.size() + 2;
  const std::uint64_t pending = end - mask.MatchedBefore(end);
  std::optional<std::string> masked;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (!marks[i] && at + i < pending) continue;
    if (!masked) masked.emplace(line);
    (*masked)[i] = '*';
  }
  return masked;
}

}  // namespace

void ReadAnswers(const Console& console, Port& cp, std::uint16_t count,
                 const std::function<void(std::string_view)>& processAnswer) {
  std::string& rx = console.state.RxBuffer;
  auto& mask = console.state.RxCodeMask;
  if (!mask) {
    mask = std::make_shared<AccessCodeMask>(console.state.ServiceAccessCode.value_or(AccessCode{}));
  }
  TakeReceived(rx, cp, count, mask.get());
  // rx[0] is this stream position (TakeReceived).
  const std::uint64_t rxAt = mask->Received() - rx.size();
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
        } catch (const AnswerPieceError& error) {
          // The report, its standard error line and the record quote the
          // line masked; the answer field and the log show what came.
          const auto masked =
              MaskedLine(*mask, *line, rxAt + static_cast<std::uint64_t>(line->data() - rx.data()));
          errors.emplace_back(masked ? error.Quoting(*masked).what() : error.what());
        } catch (const std::exception& error) {
          errors.emplace_back(error.what());
        }
      }
    }
  }
  mask->Forget(mask->Received() - rx.size());
  if (!errors.empty()) throw HandlerErrors(std::move(errors));
}

}  // namespace zmt
