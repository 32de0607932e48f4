#include "protocol/answer_lines.h"

#include <algorithm>

#include "protocol/access_code_mask.h"

namespace zmt {

bool TakeReceived(std::string& rx, Port& cp, std::uint16_t count, AccessCodeMask* mask) {
  const std::size_t from = rx.size();
  cp.ReadInto(rx, count);
  // A character read that finds nothing gives 0 too, so a short read is the
  // same as reading the whole count.
  return KeepReceived(rx, from, mask);
}

bool KeepReceived(std::string& rx, std::size_t from, AccessCodeMask* mask) {
  rx.erase(std::remove(rx.begin() + static_cast<std::ptrdiff_t>(from), rx.end(), '\0'), rx.end());
  if (mask) mask->Feed(std::string_view(rx).substr(from));
  if (rx.size() <= kRxBufferCap) return false;
  // The memory goes back too: the buffer never holds more than the cap.
  std::string().swap(rx);
  return true;
}

std::optional<std::string_view> LineCutter::Next() {
  const std::size_t end = rx_.find("\r\n", start_);
  if (end == std::string::npos) return std::nullopt;
  const std::string_view line(rx_.data() + start_, end - start_);
  start_ = end + 2;
  return line;
}

}  // namespace zmt
