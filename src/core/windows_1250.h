#pragma once
// The console's 8-bit text: the Windows-1250 code page (Hungarian accents),
// which the device speaks and the settings file is written in. The controls
// take UTF-8. The code page's table lives here once, for both directions.
#include <optional>
#include <string>
#include <string_view>

namespace zmt {

// Every byte is a character (the five bytes the code page leaves unused
// stand for the control characters of the same number, as Windows converts
// them), so the text always converts back to the same bytes.
std::string Windows1250ToUtf8(std::string_view bytes);

// Text for an 8-bit file: its bytes, or the first character the encoding
// has none for, as UTF-8 (U+FFFD for bytes that are no UTF-8).
struct EncodedText {
  std::string bytes;  // incomplete when something is lacking
  std::optional<std::string> lacking;
};

EncodedText Utf8ToWindows1250(std::string_view text);

}  // namespace zmt
