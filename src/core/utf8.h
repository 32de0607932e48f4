#pragma once
// UTF-8, the text of the controls, read strictly: an overlong form, a
// surrogate or a value past U+10FFFF is no character, so text that passes
// here has one spelling and comes back from any conversion as it went in.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zmt {

struct Utf8Character {
  char32_t code;
  std::size_t length;  // bytes
};

// The character that begins at `at` (< text.size()); nothing when the bytes
// there begin none.
std::optional<Utf8Character> Utf8CharacterAt(std::string_view text, std::size_t at);

bool IsUtf8(std::string_view text);

void AppendUtf8(std::string& out, char32_t code);

// Whether a character steers a terminal instead of showing: C0, DEL and
// C1 (U+0080 to U+009F: ESC's 8-bit forms, CSI and DCS among them).
bool IsControlCharacter(char32_t code);

// Valid UTF-8: U+FFFD for each byte that begins no character.
std::string ValidUtf8(std::string_view text);

// Text for a terminal, a report line or a record: valid UTF-8 (U+FFFD for
// each byte that begins none) with every control character a blank; CR and
// LF stay when keepLineBreaks.
std::string BlankControls(std::string_view text, bool keepLineBreaks);

}  // namespace zmt
