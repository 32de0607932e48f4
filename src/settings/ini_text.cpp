/*
 * Keeps the INI text in one string and edits it by byte offsets. Value and Set both ask Find,
 * which walks the text with LineAt and tells headers from keys with SectionName and KeyName. Value
 * then copies out what follows the equals sign, while Set replaces the key's line, inserts a new
 * one or appends a section. Offsets from Find hold only until content_ changes, so Set completes
 * an unfinished last line before it searches.
 */
#include "settings/ini_text.h"

namespace zmt {
namespace {

// Strips blanks and tabs alone; the result is a view into the caller's text and must not outlive
// it.
std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Folds A to Z alone, whatever the locale; bytes above 127 have to match exactly.
  const auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// "[name]" -> name. A byte-order mark that an editor put before the first
// line is no part of the name; it stays in the file as it was.
std::optional<std::string_view> SectionName(std::string_view line) {
  std::string_view t = Trim(line);
  if (t.substr(0, 3) == "\xEF\xBB\xBF") t = Trim(t.substr(3));
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  const auto close = t.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  // For "[ab] x" close is 3, so two characters are taken and the rest of the line is ignored. "[]"
  // gives an empty name, which still counts as a header and ends the section before it.
  return Trim(t.substr(1, close - 1));
}

bool IsComment(std::string_view line) {
  const std::string_view t = Trim(line);
  return !t.empty() && (t.front() == ';' || t.front() == '#');
}

// "key=value" -> key (trimmed)
std::optional<std::string_view> KeyName(std::string_view line) {
  // A header that holds an equals sign, such as "[a=b]", is no key.
  if (IsComment(line) || SectionName(line)) return std::nullopt;
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(0, eq));
}

struct LineSpan {
  std::size_t begin;  // the text
  std::size_t end;
  std::size_t next;  // after the line end
};

// The line that starts at `at` (< content.size()).
LineSpan LineAt(std::string_view content, std::size_t at) {
  std::size_t end = at;  // a plain loop: find_first_of looks up its set for every byte
  while (end < content.size() && content[end] != '\n' && content[end] != '\r') ++end;
  if (end == content.size()) return {at, content.size(), content.size()};
  const bool crlf = content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n';
  // For "a", CR, LF, "b" the end is 1 and next is 3, past both bytes. next lies beyond at in
  // either return, which keeps Find's loop moving.
  return {at, end, end + (crlf ? 2 : 1)};
}

}  // namespace

IniText::IniText(std::string_view content) : content_(content) {}

IniText::Location IniText::Find(std::string_view section, std::string_view key) const {
  const std::string_view content = content_;
  Location loc;
  bool inSection = false;
  for (std::size_t at = 0; at < content.size();) {
    const LineSpan span = LineAt(content, at);
    const std::string_view text = content.substr(span.begin, span.end - span.begin);
    at = span.next;
    if (const auto name = SectionName(text)) {
      if (loc.sectionFound && inSection) break;  // first matching section only
      inSection = EqualNoCase(*name, section);
      if (inSection) {
        loc.sectionFound = true;
        loc.insertAt = span.next;
      }
      continue;
    }
    if (!inSection) continue;
    // Comments count as non-blank here, but blank lines do not move the mark: in "[A]", "x=1", an
    // empty line, "[B]", each ended by LF, it stays at 8, so a new key lands before the empty
    // line.
    if (!Trim(text).empty()) loc.insertAt = span.next;
    if (const auto k = KeyName(text); k && !loc.keyBegin && EqualNoCase(*k, key)) {
      loc.keyBegin = span.begin;
      loc.keyEnd = span.end;
    }
  }
  return loc;
}

std::optional<std::string> IniText::Value(std::string_view section, std::string_view key) const {
  const auto loc = Find(section, key);
  if (!loc.keyBegin) return std::nullopt;
  const std::string_view line =
      std::string_view(content_).substr(*loc.keyBegin, loc.keyEnd - *loc.keyBegin);
  // Only the first equals sign divides the line: "a=b=c" has the value "b=c". The cut counts
  // bytes, after trimming.
  return std::string(Trim(line.substr(line.find('=') + 1)).substr(0, kMaxValueLength));
}

std::string IniText::Ending() const {
  if (content_.empty()) return "\n";  // the platform's convention for a new file
  const LineSpan first = LineAt(content_, 0);
  if (first.end == content_.size()) return "\n";
  return content_.substr(first.end, first.next - first.end);
}

void IniText::Set(std::string_view section, std::string_view key, std::string_view value) {
  std::string clean(value);
  for (char& c : clean) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  const std::string ending = Ending();
  // Without this an entry added at the end would run on from the last line.
  if (!content_.empty() && content_.back() != '\n' && content_.back() != '\r') content_ += ending;

  const auto loc = Find(section, key);
  if (loc.keyBegin) {
    const std::string_view line =
        std::string_view(content_).substr(*loc.keyBegin, loc.keyEnd - *loc.keyBegin);
    // KeyName has a value here, since Find records only lines that passed it. Blanks around the
    // key go: " Ip = 1" becomes "Ip=2". The entry is built before the replace because line points
    // into content_; the old line end lies outside the replaced range and stays.
    const std::string entry = std::string(*KeyName(line)) + "=" + clean;
    content_.replace(*loc.keyBegin, loc.keyEnd - *loc.keyBegin, entry);
  } else if (loc.sectionFound) {
    std::string entry = std::string(key) + "=" + clean + ending;
    // A lone CR before the LF of the next line would read as one CR LF end
    // and swallow that line.
    if (ending == "\r" && loc.insertAt < content_.size() && content_[loc.insertAt] == '\n')
      entry += '\n';
    content_.insert(loc.insertAt, entry);
  } else {
    content_ += "[" + std::string(section) + "]" + ending + std::string(key) + "=" + clean + ending;
  }
}

}  // namespace zmt
