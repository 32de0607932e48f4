#pragma once
// What fuzz targets share: a check that aborts (so libFuzzer keeps the
// input), a number taken from the input so runs are reproducible, and a
// text file as the user's editor sees and saves it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/utf8.h"
#include "core/windows_1250.h"

#define ZMT_FUZZ_CHECK(condition)                                                        \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)

namespace zmt::fuzz {

// FNV-1a of the input.
inline std::uint32_t InputHash(std::string_view bytes) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : bytes) hash = (hash ^ c) * 16777619u;
  return hash;
}

// Lines as an editor counts them, independently of the parsers: each ends
// at LF, CR LF or a lone CR.
inline int EditorLineCount(std::string_view s) {
  int lines = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    lines += s[i] == '\n' || (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n'));
  }
  return lines + (!s.empty() && s.back() != '\n' && s.back() != '\r');
}

// UTF-8 text, its byte-order mark left out, as a Windows editor saves it:
// nothing when a character has no byte in Windows-1250, or when the bytes
// happen to be UTF-8 again (and would rightly be read as UTF-8).
inline std::optional<std::string> SavedInWindows1250(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (!IsUtf8(text)) return std::nullopt;
  EncodedText saved = Utf8ToWindows1250(text);
  if (saved.lacking || IsUtf8(saved.bytes)) return std::nullopt;
  return std::move(saved.bytes);
}

}  // namespace zmt::fuzz
