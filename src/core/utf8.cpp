/*
 * Decodes, checks and builds UTF-8 one character at a time. Utf8CharacterAt holds the rules of
 * validity, and both IsUtf8 and the cleaning functions step through a text by the length it
 * returns. The cleaners share one loop, EachCharacter, which replaces bad bytes itself and hands
 * good characters to the caller's function.
 */
#include "core/utf8.h"

namespace zmt {

std::optional<Utf8Character> Utf8CharacterAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return Utf8Character{lead, 1};
  // The lead byte's high bits give the length; the rest of it starts the code.
  std::size_t length = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
  } else {
    return std::nullopt;  // a continuation byte or F8-FF
  }
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};  // below: an overlong form
  // The shift leaves just the lead's code bits: for E2 82 AC the mask is 0x0F, so code goes 0x2,
  // 0x82, 0x20AC.
  char32_t code = lead & (0x7F >> length);
  // Must come before the loop, since byte() does not check the end of the text.
  if (text.size() - at < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  // C0 80 decodes to 0, below the 0x80 that two bytes must reach, so it is refused.
  if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return std::nullopt;
  return Utf8Character{code, length};
}

bool IsUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto character = Utf8CharacterAt(text, at);
    if (!character) return false;
    at += character->length;
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    // U+FFFD takes this branch and becomes EF BF BD.
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool IsControlCharacter(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

namespace {

// Each character of `text` in turn, U+FFFD for a byte that begins none:
// `append(out, code, bytes)` adds it to `out`.
template <typename Append>
std::string EachCharacter(std::string_view text, Append append) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto character = Utf8CharacterAt(text, at);
    if (!character) {
      AppendUtf8(out, U'\uFFFD');
      // Skips one byte only, so a good character after a broken lead survives: E2 41 gives U+FFFD,
      // then "A".
      ++at;
      continue;
    }
    append(out, character->code, text.substr(at, character->length));
    at += character->length;
  }
  return out;
}

}  // namespace

std::string ValidUtf8(std::string_view text) {
  return EachCharacter(
      text, [](std::string& out, char32_t, std::string_view bytes) { out.append(bytes); });
}

std::string BlankControls(std::string_view text, bool keepLineBreaks) {
  return EachCharacter(text, [&](std::string& out, char32_t code, std::string_view bytes) {
    // Tests the decoded code, not bytes: C2 9B is U+009B and becomes a single blank.
    if (IsControlCharacter(code) && !(keepLineBreaks && (code == '\r' || code == '\n'))) {
      out += ' ';
    } else {
      out.append(bytes);
    }
  });
}

}  // namespace zmt
