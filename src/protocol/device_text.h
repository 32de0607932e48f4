#pragma once
// The device's bytes as the operator reads them. Answer lines are 8-bit text
// in the Windows-1250 code page (Hungarian accents); the controls take UTF-8.
// Every device byte that reaches a control or a report passes through here.
#include <string>
#include <string_view>

namespace zmt {

std::string DeviceTextToUtf8(std::string_view bytes);

// Appends `text` with each CR written as "<CR>" and each LF as "<LF>".
// Only CR LF ends an answer line, so a lone CR or LF is an ordinary
// character of an answer; a log that drew it as a line break would show one
// answer as two entries. The notation is the one serial terminals use: it
// is drawn by every font (the control pictures U+240D and U+240A are in
// none that the console installs) and a screen reader spells it out.
void AppendWithVisibleLineBreaks(std::string& out, std::string_view text);

}  // namespace zmt
