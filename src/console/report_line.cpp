#include "console/report_line.h"

#include <unistd.h>

#include <cerrno>

#include "core/utf8.h"

namespace zmt {

std::string ReportLine(std::string_view title, std::string_view text) {
  std::string line = "zmtteszt: ";
  line.append(title);
  line += ":";
  std::string part;
  bool firstPart = true;
  const auto flush = [&] {
    const auto first = part.find_first_not_of(' ');
    if (first != std::string::npos) {
      line += firstPart ? " " : " | ";
      firstPart = false;
      line.append(part, first, part.find_last_not_of(' ') - first + 1);
    }
    part.clear();
  };
  // C0 and C1 (a device's byte 0x90 reads as U+0090, DCS) become blanks,
  // and bytes that are no UTF-8 U+FFFD, so no terminal is steered.
  for (const char ch : BlankControls(text, true)) {
    if (ch == '\n' || ch == '\r') {
      flush();
    } else {
      part += ch;
    }
  }
  flush();
  return line + '\n';
}

void WriteReportLine(std::string_view title, std::string_view text) {
  const std::string line = ReportLine(title, text);
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t n = ::write(STDERR_FILENO, line.data() + written, line.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to report to: the box has shown it
    written += static_cast<std::size_t>(n);
  }
}

}  // namespace zmt
