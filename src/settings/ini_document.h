#pragma once
// The settings file: read once when it is bound, kept in memory, written
// once per save. Only a regular file of at most kMaxFileSize bytes, in 8-bit
// text, is read, and a file that was there but could not be read whole is
// never written, so a pipe, a device, an unreadable file or one in UTF-16
// neither hangs the start nor loses what it holds.
//
// A save replaces the file atomically (temporary file, flush, rename) where
// its folder allows and the file's owner can be kept; otherwise it rewrites
// the file in place and flushes it. A file read-only for everyone is left
// alone. A link is written through to the file it names, which is created
// when missing.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/failure.h"
#include "settings/ini_encoding.h"
#include "settings/ini_text.h"

namespace zmt {

class IniDocument {
 public:
  static constexpr std::size_t kMaxValueLength = IniText::kMaxValueLength;
  static constexpr std::size_t kMaxFileSize = 1 << 20;

  // Reads the file now, if it is there. createFolder: a save may create the
  // missing folders on the way to the file (the per-user location).
  explicit IniDocument(std::string path, bool createFolder = false);
  const std::string& Path() const { return path_; }

  // There, but not read whole: why. A missing file is no failure.
  const std::optional<Failure>& ReadFailure() const { return readFailure_; }
  bool Exists() const { return stamp_.exists; }

  // Section and key names match without regard to letter case; blanks
  // around a value are not part of it.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;
  // The value read by the integer-text rules, or the default.
  std::int32_t ReadInteger(const std::string& section, const std::string& key,
                           std::int32_t defaultValue) const;
  // The value as the controls show it (UTF-8), decoded as the file is
  // encoded (ini_encoding.h), or the default.
  std::string ReadText(const std::string& section, const std::string& key,
                       const std::string& defaultValue) const;

  // Changes the value in memory; Save writes it. Set takes the bytes to
  // write; SetText takes the controls' UTF-8, which Save writes as the file
  // is encoded when it writes (it may have been changed by hand meanwhile).
  void Set(const std::string& section, const std::string& key, const std::string& value);
  void SetInteger(const std::string& section, const std::string& key, std::int32_t value);
  void SetText(const std::string& section, const std::string& key, const std::string& text);

  // Writes the file with every value set so far. A file changed by hand
  // since it was read is read again first, so the hand edits other than
  // the set keys survive. Raises FileWriteError ("Unable to write to
  // <path>" and why) and leaves the file as it was when it cannot be
  // written, when it is there but cannot be read whole, when a text set
  // holds a character its encoding lacks, or when it would grow past
  // kMaxFileSize (the next start would not read it).
  void Save();

 private:
  // What was read, to tell a file changed since.
  struct Stamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const Stamp&) const = default;
  };
  static Stamp StampOf(const std::string& path);
  void Load();

  struct Edit {
    std::string section, key, value;
    bool text = false;                   // UTF-8 from the controls, encoded as the file is
    std::optional<std::string> lacking;  // the character the file's encoding has no bytes for
  };
  void Record(Edit edit);
  void Apply(Edit& edit);

  std::string path_;
  bool createFolder_;
  IniText text_;
  IniEncoding encoding_ = IniEncoding::Windows1250;
  std::optional<Failure> readFailure_;
  Stamp stamp_;
  std::vector<Edit> edits_;  // replayed on a text read again
};

}  // namespace zmt
