/*
 * Flattens log entries into newline-ended lines, breaking each at its inner separators.
 */
#include "console/log_file_text.h"

#include <algorithm>
#include <string_view>

namespace zmt {

std::string LogFileText(const std::vector<std::string>& lines) {
  static constexpr std::string_view kBreaks[] = {"\u2028", "\u2029"};
  std::string text;
  for (const std::string& line : lines) {
    std::string_view rest = line;
    while (!rest.empty()) {
      std::size_t at = std::string_view::npos;
      // npos is the largest value, so min picks the nearer mark.
      for (std::string_view mark : kBreaks) at = std::min(at, rest.find(mark));
      if (at == std::string_view::npos) {
        text += rest;
        break;
      }
      text += rest.substr(0, at);
      text += '\n';
      rest.remove_prefix(at + kBreaks[0].size());  // both are three bytes in UTF-8
    }
    text += '\n';
  }
  return text;
}

}  // namespace zmt
