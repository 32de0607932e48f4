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

}  // namespace zmt
