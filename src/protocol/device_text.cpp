/*
 * Converts device bytes to UTF-8 and makes stray line breaks visible in text meant for a log.
 */
#include "protocol/device_text.h"

#include "core/windows_1250.h"

namespace zmt {

std::string DeviceTextToUtf8(std::string_view bytes) { return Windows1250ToUtf8(bytes); }

void AppendWithVisibleLineBreaks(std::string& out, std::string_view text) {
  for (std::size_t from = 0;;) {
    const std::size_t at = text.find_first_of("\r\n", from);
    // Without a further break, at is npos and substr cuts the oversized length to the rest of the
    // text.
    out.append(text.substr(from, at - from));
    if (at == std::string_view::npos) return;
    out.append(text[at] == '\r' ? "<CR>" : "<LF>");
    from = at + 1;
  }
}

}  // namespace zmt
