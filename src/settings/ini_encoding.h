#pragma once
// Which text a settings file holds, told from its bytes, and its values to
// and from the controls' UTF-8. The file is 8-bit text in the console's
// Windows-1250, where every byte is a character: a value the operator
// leaves goes back byte for byte. A file an editor marked as UTF-8, and that
// is UTF-8 throughout, is kept UTF-8, so that a value typed in the window
// does not make it a file of two encodings. An editor's UTF-16 or UTF-32,
// marked by its byte-order mark, is not read: read byte by byte it holds
// none of our keys, and a close would append our section in another
// encoding.
#include <string>
#include <string_view>

#include "core/windows_1250.h"

namespace zmt {

enum class IniEncoding {
  Windows1250,
  Utf8,
  Wide,  // UTF-16 or UTF-32 (either byte order): not read, never written
};

IniEncoding EncodingOf(std::string_view content);

// A value as the controls show it. A UTF-8 value cut short at the length
// limit ends in U+FFFD rather than in half a character.
std::string DecodeValue(IniEncoding encoding, std::string_view bytes);

// The bytes a value from the controls is written as, or the first character
// the file cannot hold.
EncodedText EncodeValue(IniEncoding encoding, std::string_view text);

}  // namespace zmt
