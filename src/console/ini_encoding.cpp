#include "console/ini_encoding.h"

namespace zmt {

IniEncoding EncodingOf(std::string_view content) {
  // UTF-32 LE begins with the UTF-16 LE mark, so both are caught by it.
  for (const std::string_view mark : {std::string_view("\xFF\xFE"), std::string_view("\xFE\xFF"),
                                      std::string_view("\0\0\xFE\xFF", 4)}) {
    if (content.substr(0, mark.size()) == mark) return IniEncoding::Wide;
  }
  return IniEncoding::EightBit;
}

}  // namespace zmt
