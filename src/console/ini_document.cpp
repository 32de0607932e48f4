/*
 * Reads and edits the settings text without keeping it in memory. Each read or write loads the
 * file anew, splits it into lines that remember their endings, and lets Find locate the section
 * and key. A read takes the value from the line found; a write changes or adds an entry, joins the
 * lines again and hands the whole text to ReplaceFile. The integer functions go through the string
 * ones, so the same lookup and replacement rules hold for both.
 */
#include "console/ini_document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "core/errors.h"
#include "core/integer_text.h"

namespace zmt {
namespace {

struct Line {
  std::string text;
  std::string ending;  // "\r\n", "\n" or "" for a last line without one
};

// Loses nothing: joining every text and ending gives the content back, which lets a write leave
// other lines untouched. "a\r\nb" becomes {"a", "\r\n"} and {"b", ""}; empty content gives no
// lines.
std::vector<Line> SplitLines(const std::string& content) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    const std::size_t nl = content.find('\n', start);
    if (nl == std::string::npos) {
      lines.push_back({content.substr(start), ""});
      break;
    }
    std::size_t end = nl;
    std::string ending = "\n";
    if (end > start && content[end - 1] == '\r') {
      --end;
      ending = "\r\n";
    }
    lines.push_back({content.substr(start, end - start), ending});
    start = nl + 1;
  }
  return lines;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only ASCII letters are folded; other bytes, such as those of accented letters in UTF-8, must
    // match exactly.
    const auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// "[name]" -> name. A byte-order mark that an editor put before the first
// line is no part of the name; it stays in the file as it was.
std::optional<std::string> SectionName(const std::string& line) {
  std::string t = Trim(line);
  if (t.rfind("\xEF\xBB\xBF", 0) == 0) t = Trim(t.substr(3));
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  const auto close = t.find(']');
  if (close == std::string::npos) return std::nullopt;
  return Trim(t.substr(1, close - 1));
}

bool IsComment(const std::string& line) {
  const std::string t = Trim(line);
  return !t.empty() && (t.front() == ';' || t.front() == '#');
}

// "key=value" -> key (trimmed)
std::optional<std::string> KeyName(const std::string& line) {
  // A header or comment may contain '=' too, as in "[a=b]" or ";x=1", and must not be taken for a
  // key.
  if (IsComment(line) || SectionName(line)) return std::nullopt;
  const auto eq = line.find('=');
  if (eq == std::string::npos) return std::nullopt;
  return Trim(line.substr(0, eq));
}

// Where a key stands: its line, or the line after which a new one goes.
struct Location {
  std::optional<std::size_t> sectionLine;
  std::optional<std::size_t> keyLine;
  std::size_t lastLineOfSection = 0;  // valid when sectionLine is set
};

// One pass over the lines. Without a sectionLine the section is absent; with one but no keyLine, a
// new key goes after lastLineOfSection. Of duplicate keys the first counts.
Location Find(const std::vector<Line>& lines, const std::string& section, const std::string& key) {
  Location loc;
  bool inSection = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (const auto name = SectionName(lines[i].text)) {
      if (loc.sectionLine && inSection) break;  // first matching section only
      inSection = EqualNoCase(*name, section);
      if (inSection) {
        loc.sectionLine = i;
        loc.lastLineOfSection = i;
      }
      continue;
    }
    if (!inSection) continue;
    // Blank lines don't move the insertion point, so a new key goes above the gap before the next
    // section. For "[A]", "x=1", "", "[B]" it stays at 1 and the key is inserted at 2.
    if (!Trim(lines[i].text).empty()) loc.lastLineOfSection = i;
    if (const auto k = KeyName(lines[i].text); k && !loc.keyLine && EqualNoCase(*k, key)) {
      loc.keyLine = i;
    }
  }
  return loc;
}

mode_t CurrentUmask() {
  // The mask can only be read by setting it, so it is put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

bool ReadOnlyForEveryone(const struct stat& st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Replaces the file at path with content, or raises without touching it.
void ReplaceFile(const std::string& path, const std::string& content) {
  const auto fail = [&path]() { throw FileWriteError(path); };

  // Write through a link to the file it names, so the link survives.
  std::filesystem::path target(path);
  std::error_code ec;
  if (std::filesystem::is_symlink(target, ec)) {
    target = std::filesystem::canonical(target, ec);
    if (ec) fail();
  }

  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  mode_t mode = 0644;
  if (exists) {
    if (!S_ISREG(st.st_mode)) fail();
    // A read-only file stays read-only for every user, root included; a
    // rename would otherwise replace what its owner protected.
    if (ReadOnlyForEveryone(st) || ::access(target.c_str(), W_OK) != 0) fail();
    mode = st.st_mode & 07777;
  }

  // The temporary file sits beside the target because rename can't cross file systems.
  std::string tmp = target.string() + ".XXXXXX";
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) fail();
  // mkstemp creates the file for its owner alone, so the old file's permission bits are copied, or
  // a new file's usual ones set: with umask 022, 0666 becomes 0644.
  bool ok = ::fchmod(fd, exists ? mode : (0666 & ~CurrentUmask())) == 0;
  std::size_t written = 0;
  while (ok && written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    // An interrupted write is repeated; one that writes nothing counts as a failure, since
    // retrying it could loop forever.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      written += static_cast<std::size_t>(n);
  }
  // The data must reach the disk before the rename, or a crash could leave the name pointing at
  // incomplete content.
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(tmp.c_str(), target.c_str()) == 0;
  // The target is untouched until rename succeeds, so on failure only the temporary file has to
  // go.
  if (!ok) {
    ::unlink(tmp.c_str());
    fail();
  }
}

}  // namespace

std::string IniDocument::ReadString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue) const {
  const auto content = ReadWholeFile(path_);
  if (!content) return defaultValue;
  const auto lines = SplitLines(*content);
  const auto loc = Find(lines, section, key);
  if (!loc.keyLine) return defaultValue;
  const std::string& line = lines[*loc.keyLine].text;
  // The value starts after the first '=', so "a=b=c" gives "b=c". KeyName accepted this line, so
  // an '=' is there.
  std::string value = Trim(line.substr(line.find('=') + 1));
  if (value.size() > kMaxValueLength) value.resize(kMaxValueLength);
  return value;
}

std::int32_t IniDocument::ReadInteger(const std::string& section, const std::string& key,
                                      std::int32_t defaultValue) const {
  const auto value = TryReadInteger(ReadString(section, key, ""));
  return value ? *value : defaultValue;
}

void IniDocument::WriteString(const std::string& section, const std::string& key,
                              const std::string& value) {
  std::string clean = value;  // a line break would split the entry in two
  for (char& c : clean) {
    if (c == '\r' || c == '\n') c = ' ';
  }

  std::vector<Line> lines;
  if (const auto content = ReadWholeFile(path_)) lines = SplitLines(*content);
  std::string ending = "\n";  // the platform's convention for a new file
  // New lines follow the first line's ending, so a file with "\r\n" gets more of the same;
  // existing lines keep their own.
  if (!lines.empty() && !lines.front().ending.empty()) ending = lines.front().ending;
  // Without this, an entry added after an unended last line would run into it: "a=1" and "b=2"
  // would become "a=1b=2".
  if (!lines.empty() && lines.back().ending.empty()) lines.back().ending = ending;

  const std::string entry = key + "=" + clean;
  const auto loc = Find(lines, section, key);
  if (loc.keyLine) {
    // The key keeps its place and its spelling; only the value changes.
    lines[*loc.keyLine].text = *KeyName(lines[*loc.keyLine].text) + "=" + clean;
  } else if (loc.sectionLine) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(loc.lastLineOfSection + 1),
                 Line{entry, ending});
  } else {
    lines.push_back({"[" + section + "]", ending});
    lines.push_back({entry, ending});
  }

  std::string content;
  for (const auto& line : lines) content += line.text + line.ending;
  ReplaceFile(path_, content);
}

void IniDocument::WriteInteger(const std::string& section, const std::string& key,
                               std::int32_t value) {
  WriteString(section, key, DecimalText(value));
}

std::string SettingsPathFor(const std::string& executablePath) {
  std::filesystem::path path(executablePath);
  // Only the last extension is replaced: "console.v2" gives "console.ini".
  path.replace_extension(".ini");
  return path.string();
}

}  // namespace zmt
