#include "core/user_file_text.h"

#include <algorithm>

#include "core/utf8.h"
#include "core/windows_1250.h"

namespace zmt {

UserFileLines::UserFileLines(std::string_view bytes) : rest_(bytes) {
  if (rest_.starts_with("\xEF\xBB\xBF")) rest_.remove_prefix(3);
  windows1250_ = !IsUtf8(rest_);
}

bool UserFileLines::Next(std::string_view& line) {
  if (rest_.empty()) return false;
  // CR and LF are the same bytes in both encodings and begin no UTF-8
  // sequence, so the cut never falls inside a character.
  std::size_t end = rest_.find_first_of("\r\n");
  if (end == std::string_view::npos) end = rest_.size();
  line = rest_.substr(0, end);
  rest_.remove_prefix(
      std::min(rest_.size(), end + (rest_.substr(end).starts_with("\r\n") ? 2 : 1)));
  return true;
}

std::string UserFileLines::Text(std::string_view line) const {
  return windows1250_ ? Windows1250ToUtf8(line) : std::string(line);
}

}  // namespace zmt
