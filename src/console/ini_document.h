#pragma once
// The settings file: an INI text file edited in place, line by line. Every
// write replaces the whole file atomically (temporary file, flush, rename),
// so a crash or a full disk never leaves it torn or empty.
#include <cstdint>
#include <string>

namespace zmt {

class IniDocument {
 public:
  static constexpr std::size_t kMaxValueLength = 2047;

  explicit IniDocument(std::string path) : path_(std::move(path)) {}
  const std::string& Path() const { return path_; }

  // Section and key names match without regard to letter case; blanks
  // around a value are not part of it.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;
  // The value read by the integer-text rules, or the default.
  std::int32_t ReadInteger(const std::string& section, const std::string& key,
                           std::int32_t defaultValue) const;

  // Raises FileWriteError("Unable to write to <path>") and leaves the file
  // as it was when the file cannot be replaced.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);

 private:
  std::string path_;
};

// The settings file of an executable: its path with the extension of the
// file name replaced by ".ini" (appended when there is none).
std::string SettingsPathFor(const std::string& executablePath);

}  // namespace zmt
