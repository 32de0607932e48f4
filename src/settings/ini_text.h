#pragma once
// The text of an INI file, line by line, as bytes from outside: read and
// edited in memory, written back with every line the edits do not touch
// byte for byte, each with its own line end. Work is linear in the text's
// size; the caller bounds the size.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zmt {

class IniText {
 public:
  static constexpr std::size_t kMaxValueLength = 2047;

  IniText() = default;
  // A line ends at LF, CR LF or a CR alone.
  explicit IniText(std::string_view content);

  // The value of the first such key in the first such section, matched
  // without regard to letter case, without the blanks around it, cut at
  // kMaxValueLength; nothing when there is no such key.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;

  // An existing key keeps its place and spelling and gets the value; a
  // missing key goes after the last non-blank line of its section; a
  // missing section goes at the end. A line break in the value becomes a
  // blank, so one entry never turns into two. New lines end as the file's
  // first line does (LF in a new file).
  void Set(std::string_view section, std::string_view key, std::string_view value);

  const std::string& Content() const { return content_; }

 private:
  struct Location {
    bool sectionFound = false;
    std::optional<std::size_t> keyBegin;  // the key line's text, as bytes of content_
    std::size_t keyEnd = 0;
    std::size_t insertAt = 0;  // after the last non-blank line of the section
  };
  Location Find(std::string_view section, std::string_view key) const;
  std::string Ending() const;

  // The text itself: no copy per line, so a file of empty lines costs no
  // more memory than its bytes.
  std::string content_;
};

}  // namespace zmt
