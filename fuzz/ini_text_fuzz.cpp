// Any bytes as a settings file: setting the console's five keys changes
// nothing else. Every other line comes back byte for byte and in order,
// with its own line end (a last line without one gets one); the only new
// lines are the keys and their section; the keys read back as set; setting
// them again changes nothing; and the text grows by no more than the new
// lines. Through the window's text, in the encoding the file is told to be
// in: a value read goes back as the same bytes, a value typed reads back as
// typed (or is refused), and a UTF-8 file stays UTF-8.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/utf8.h"
#include "fuzz/check.h"
#include "settings/ini_encoding.h"
#include "settings/ini_text.h"

namespace {

constexpr std::string_view kSection = "COMMUNICATION";
constexpr std::string_view kKeys[] = {"COMNUM", "COMBAUD", "IP", "PORT", "MACHINEID"};

struct Line {
  std::string_view text;
  std::string_view ending;
};

// The file's lines, split here independently of the code under test.
std::vector<Line> Lines(std::string_view s) {
  std::vector<Line> lines;
  std::size_t at = 0;
  while (at < s.size()) {
    std::size_t end = at;
    while (end < s.size() && s[end] != '\r' && s[end] != '\n') ++end;
    std::size_t next = end;
    if (next < s.size())
      next += (s[next] == '\r' && next + 1 < s.size() && s[next + 1] == '\n') ? 2 : 1;
    lines.push_back({s.substr(at, end - at), s.substr(end, next - end)});
    at = next;
  }
  return lines;
}

std::string_view Trim(std::string_view t) {
  const auto first = t.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return t.substr(first, t.find_last_not_of(" \t") - first + 1);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// The key of ours that a line sets, if it is one.
int KeyOf(std::string_view text) {
  const auto eq = text.find('=');
  if (eq == std::string_view::npos) return -1;
  for (int k = 0; k < 5; ++k) {
    if (EqualNoCase(Trim(text.substr(0, eq)), kKeys[k])) return k;
  }
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);

  // Values cut from the input itself, so they carry its line breaks and blanks.
  std::minstd_rand random(zmt::fuzz::InputHash(input));
  std::string values[5];
  std::string clean[5];
  for (int k = 0; k < 5; ++k) {
    if (size > 0) values[k] = std::string(input.substr(random() % size, random() % 41));
    clean[k] = values[k];
    for (char& c : clean[k]) {
      if (c == '\r' || c == '\n') c = ' ';
    }
  }

  zmt::IniText text(input);
  for (int k = 0; k < 5; ++k) text.Set(kSection, kKeys[k], values[k]);
  const std::string out = text.Content();

  // Read back as set.
  const zmt::IniText reread(out);
  for (int k = 0; k < 5; ++k) {
    ZMT_FUZZ_CHECK(reread.Value(kSection, kKeys[k]) == std::string(Trim(clean[k])));
  }
  zmt::IniText again(out);
  for (int k = 0; k < 5; ++k) again.Set(kSection, kKeys[k], values[k]);
  ZMT_FUZZ_CHECK(again.Content() == out);

  std::size_t added = std::string("[COMMUNICATION]").size() + 2 + 2;
  for (int k = 0; k < 5; ++k) added += kKeys[k].size() + 1 + clean[k].size() + 3;
  ZMT_FUZZ_CHECK(out.size() <= size + added);

  // Align the lines: a line of the input is matched by an equal line, or
  // replaced when it sets one of our keys; a line of ours may stand
  // anywhere in between. At most six lines are new, so the alignment moves
  // in a band of width seven.
  const auto in = Lines(input);
  const auto got = Lines(out);
  const auto ours = [&](const Line& line) {
    if (line.text == "[COMMUNICATION]") return true;
    const int k = KeyOf(line.text);
    return k >= 0 && line.text.substr(line.text.find('=') + 1) == clean[k];
  };
  const auto same = [&](std::size_t i, std::size_t j) {
    const bool lastWithoutEnd = i + 1 == in.size() && in[i].ending.empty();
    return in[i].text == got[j].text &&
           (in[i].ending == got[j].ending || (lastWithoutEnd && !got[j].ending.empty()));
  };
  constexpr std::size_t kBand = 7;
  ZMT_FUZZ_CHECK(got.size() >= in.size() && got.size() - in.size() < kBand);
  std::vector<std::uint8_t> reach((in.size() + 1) * kBand, 0);
  reach[0] = 1;
  for (std::size_t i = 0; i <= in.size(); ++i) {
    for (std::size_t d = 0; d < kBand; ++d) {
      if (!reach[i * kBand + d]) continue;
      const std::size_t j = i + d;
      if (j < got.size() && ours(got[j]) && d + 1 < kBand) reach[i * kBand + d + 1] = 1;
      if (i < in.size() && j < got.size() &&
          (same(i, j) || (KeyOf(in[i].text) >= 0 && ours(got[j])))) {
        reach[(i + 1) * kBand + d] = 1;
      }
    }
  }
  ZMT_FUZZ_CHECK(reach[in.size() * kBand + (got.size() - in.size())]);

  const zmt::IniEncoding encoding = zmt::EncodingOf(input);
  if (encoding == zmt::IniEncoding::Wide) return 0;  // not read, never written
  const zmt::IniText file(input);
  zmt::IniText typed(input);
  for (int k = 0; k < 5; ++k) {
    if (const auto read = file.Value(kSection, kKeys[k])) {
      const std::string shown = zmt::DecodeValue(encoding, *read);
      ZMT_FUZZ_CHECK(zmt::IsUtf8(shown));
      const zmt::EncodedText back = zmt::EncodeValue(encoding, shown);
      ZMT_FUZZ_CHECK(!back.lacking);
      // A UTF-8 value cut at the length limit may end in half a character.
      const bool cut =
          encoding == zmt::IniEncoding::Utf8 && read->size() == zmt::IniText::kMaxValueLength;
      ZMT_FUZZ_CHECK(back.bytes == *read || cut);
    }
    const zmt::EncodedText encoded = zmt::EncodeValue(encoding, values[k]);
    if (encoded.lacking) {
      // The character named is one of the value's, or the value is no UTF-8.
      ZMT_FUZZ_CHECK(values[k].find(*encoded.lacking) != std::string::npos ||
                     !zmt::IsUtf8(values[k]));
      continue;
    }
    ZMT_FUZZ_CHECK(zmt::DecodeValue(encoding, encoded.bytes) == values[k]);
    typed.Set(kSection, kKeys[k], encoded.bytes);
  }
  if (encoding == zmt::IniEncoding::Utf8) {
    ZMT_FUZZ_CHECK(zmt::EncodingOf(typed.Content()) == zmt::IniEncoding::Utf8);
  }
  return 0;
}
