#include "settings/ini_encoding.h"

#include "core/utf8.h"

namespace zmt {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

}  // namespace

IniEncoding EncodingOf(std::string_view content) {
  // UTF-32 LE begins with the UTF-16 LE mark, so both are caught by it.
  for (const std::string_view mark : {std::string_view("\xFF\xFE"), std::string_view("\xFE\xFF"),
                                      std::string_view("\0\0\xFE\xFF", 4)}) {
    if (content.substr(0, mark.size()) == mark) return IniEncoding::Wide;
  }
  // A marked file with a byte that is no UTF-8 is 8-bit text after all;
  // read as UTF-8 that byte would be lost at the next close.
  if (content.substr(0, kUtf8Mark.size()) == kUtf8Mark && IsUtf8(content)) return IniEncoding::Utf8;
  return IniEncoding::Windows1250;
}

std::string DecodeValue(IniEncoding encoding, std::string_view bytes) {
  if (encoding != IniEncoding::Utf8) return Windows1250ToUtf8(bytes);
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const auto character = Utf8CharacterAt(bytes, at);
    const std::size_t length = character ? character->length : 1;
    text.append(character ? bytes.substr(at, length) : "\uFFFD");
    at += length;
  }
  return text;
}

EncodedText EncodeValue(IniEncoding encoding, std::string_view text) {
  if (encoding != IniEncoding::Utf8) return Utf8ToWindows1250(text);
  if (IsUtf8(text)) return {std::string(text), std::nullopt};
  return {"", "\uFFFD"};
}

}  // namespace zmt
