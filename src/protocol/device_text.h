#pragma once
// The device's bytes as the operator reads them. Answer lines are 8-bit text
// in the Windows-1250 code page (Hungarian accents); the controls take UTF-8.
// Every device byte that reaches a control or a report passes through here.
#include <string>
#include <string_view>

namespace zmt {

std::string DeviceTextToUtf8(std::string_view bytes);

}  // namespace zmt
