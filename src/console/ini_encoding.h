#pragma once
// Which text a settings file holds, told from its first bytes. The file is
// 8-bit text; an editor may have saved it in UTF-16 or UTF-32 instead, which
// it marks with a byte-order mark. Read byte by byte such a file holds none
// of our keys, and a close would append our section in another encoding.
#include <string_view>

namespace zmt {

enum class IniEncoding {
  EightBit,
  Wide,  // UTF-16 or UTF-32 (either byte order): not read, never written
};

IniEncoding EncodingOf(std::string_view content);

}  // namespace zmt
