#include "settings/ini_document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "core/errors.h"
#include "core/integer_text.h"
#include "core/texts.h"
#include "core/whole_file_save.h"
#include "settings/ini_encoding.h"

namespace zmt {
namespace {

// The texts say "1 MiB"; they must change with the limit.
static_assert(IniDocument::kMaxFileSize == 1 << 20);

struct ReadResult {
  bool missing = false;
  std::string content;
  std::optional<Failure> failure;
};

ReadResult Refused(Failure failure) { return {false, "", std::move(failure)}; }

// Looks before it opens, so a pipe or a device is never opened at all (a
// pipe would block, /dev/zero would never end, a tape would rewind), and
// reads no more than one byte past the limit, in case the file grows.
ReadResult ReadSettingsFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return {true, "", std::nullopt};
    return Refused(FailureFromErrno(errno));
  }
  if (!S_ISREG(st.st_mode)) return Refused({FailureKind::NotRegularFile, ""});
  if (st.st_size > static_cast<off_t>(IniDocument::kMaxFileSize))
    return Refused({FailureKind::TooLarge, ""});

  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return {true, "", std::nullopt};
    return Refused(FailureFromErrno(errno));
  }
  ReadResult result;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {  // replaced since the look
    ::close(fd);
    return Refused({FailureKind::NotRegularFile, ""});
  }
  std::string& content = result.content;
  // Room for what the file says it holds and one byte more, grown as more
  // arrives (files in /proc say 0) up to one byte past the limit.
  content.resize(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t got = 0;
  while (got <= IniDocument::kMaxFileSize) {
    if (got == content.size()) content.resize(std::min(2 * got, IniDocument::kMaxFileSize + 1));
    const ssize_t n = ::read(fd, content.data() + got, content.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return Refused(FailureFromErrno(error));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got > IniDocument::kMaxFileSize) return Refused({FailureKind::TooLarge, ""});
  content.resize(got);
  content.shrink_to_fit();
  return result;
}

[[noreturn]] void Fail(const std::string& path, const Failure& failure) {
  throw FileWriteError(path, DescribeFileFailure(failure));
}

// `at`: the file the system refused, when it is not the settings file
// itself (the new file beside it).
[[noreturn]] void FailErrno(const std::string& path, int error, const std::string& at = {}) {
  Fail(path, FailureOfFile(at.empty() ? path : at, error));
}

bool ReadOnlyForEveryone(const struct stat& st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool MayWrite(const std::string& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// The file a path names after every link on the way, so the links survive
// a save; a link to a missing file names the file to create.
std::string FollowLinks(const std::string& path) {
  int error = 0;
  std::string target = FileBehindLinks(path, error);
  if (error != 0) FailErrno(path, error);
  return target;
}

// When root saves, files and folders it creates belong to whoever owns the
// folder they are created in, so that one run with sudo does not lock the
// user out of their own settings.
void GiveToFolderOwner(int fd, const std::string& folder) {
  struct stat st {};
  if (::geteuid() != 0 || ::stat(folder.c_str(), &st) != 0 || st.st_uid == 0) return;
  // A failure leaves the file root's, which still works. Looked at rather
  // than cast away: the hardened build's fchown warns of an unused result.
  if (::fchown(fd, st.st_uid, st.st_gid) != 0) return;
}

void CreateFolders(const std::string& path, const std::filesystem::path& folder) {
  std::filesystem::path at;
  for (const auto& part : folder) {
    const std::filesystem::path parent = at;
    at /= part;
    if (::mkdir(at.c_str(), 0700) == 0) {
      const int fd = ::open(at.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd >= 0) {
        GiveToFolderOwner(fd, parent.empty() ? std::string("/") : parent.string());
        ::close(fd);
      }
    } else if (errno != EEXIST) {
      FailErrno(path, errno);
    }
  }
}

bool WriteAll(int fd, const std::string& content) {
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = ::pwrite(fd, content.data() + written, content.size() - written,
                               static_cast<off_t>(written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// Temporary file, flush, rename: a crash leaves the old file or the new
// one, never a torn one. False when the file's owner cannot be kept (a
// user saving a file someone else owns): the caller then writes in place
// rather than give the file away.
bool ReplaceAtomically(const std::string& path, const std::string& target,
                       const std::string& content, const struct stat* existing,
                       const std::string& folder) {
  std::string tmp = target + ".XXXXXX";
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) FailErrno(path, errno, tmp);
  const auto discard = [&](int error) {
    ::close(fd);
    ::unlink(tmp.c_str());
    FailErrno(path, error);
  };
  struct stat created {};
  if (::fstat(fd, &created) != 0) discard(errno);
  if (existing) {
    const bool sameOwner = existing->st_uid == created.st_uid && existing->st_gid == created.st_gid;
    if (!sameOwner && ::fchown(fd, existing->st_uid, existing->st_gid) != 0) {
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
  } else {
    GiveToFolderOwner(fd, folder);
  }
  const mode_t mode = existing ? existing->st_mode & 07777 : 0666 & ~CurrentUmask();
  if (::fchmod(fd, mode) != 0) discard(errno);
  if (!WriteAll(fd, content) || ::fsync(fd) != 0) discard(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(tmp.c_str());
    FailErrno(path, error);
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(tmp.c_str());
    FailErrno(path, error);
  }
  // The rename itself reaches the disk with the folder.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return true;
}

// A writable file in a folder we may not write (or whose owner we cannot
// keep): the file itself is rewritten and flushed. Space for a longer text
// is reserved first, so a full disk fails before a byte is overwritten.
void RewriteInPlace(const std::string& path, const std::string& target, const std::string& content,
                    const struct stat& existing) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) FailErrno(path, errno);
  const auto fail = [&](int error) {
    ::close(fd);
    FailErrno(path, error);
  };
  if (static_cast<off_t>(content.size()) > existing.st_size) {
    const int error = ::posix_fallocate(fd, 0, static_cast<off_t>(content.size()));
    if (error == ENOSPC || error == EDQUOT || error == EFBIG) fail(error);
  }
  if (!WriteAll(fd, content)) fail(errno);
  if (::ftruncate(fd, static_cast<off_t>(content.size())) != 0 || ::fsync(fd) != 0) fail(errno);
  if (::close(fd) != 0) FailErrno(path, errno);
}

void WriteSettingsFile(const std::string& path, const std::string& content, bool createFolder) {
  const std::string target = FollowLinks(path);
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) FailErrno(path, errno);
  if (exists) {
    if (!S_ISREG(st.st_mode)) Fail(path, {FailureKind::NotRegularFile, ""});
    // A read-only file stays read-only for every user, root included; a
    // rename would otherwise replace what its owner protected.
    if (ReadOnlyForEveryone(st)) Fail(path, {FailureKind::ReadOnly, ""});
    if (!MayWrite(target)) FailErrno(path, errno);
  }
  std::filesystem::path folderPath = std::filesystem::path(target).parent_path();
  if (folderPath.empty()) folderPath = ".";
  const std::string folder = folderPath.string();
  if (!exists && createFolder) CreateFolders(path, folderPath);

  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0) {
    if (ReplaceAtomically(path, target, content, exists ? &st : nullptr, folder)) return;
  } else if (!exists) {
    FailErrno(path, errno);
  }
  RewriteInPlace(path, target, content, st);
}

}  // namespace

IniDocument::IniDocument(std::string path, bool createFolder)
    : path_(std::move(path)), createFolder_(createFolder) {
  Load();
}

IniDocument::Stamp IniDocument::StampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {true, st.st_dev, st.st_ino, st.st_size,
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

void IniDocument::Load() {
  ReadResult read = ReadSettingsFile(path_);
  readFailure_ = std::move(read.failure);
  encoding_ = EncodingOf(read.content);
  if (encoding_ == IniEncoding::Wide) {
    readFailure_ = Failure{FailureKind::WideEncoding, ""};
    read.content.clear();
  }
  text_ = IniText(read.content);
  for (Edit& edit : edits_) Apply(edit);
  stamp_ = StampOf(path_);
}

std::string IniDocument::ReadString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue) const {
  return text_.Value(section, key).value_or(defaultValue);
}

std::int32_t IniDocument::ReadInteger(const std::string& section, const std::string& key,
                                      std::int32_t defaultValue) const {
  const auto value = TryReadInteger(ReadString(section, key, ""));
  return value ? *value : defaultValue;
}

std::string IniDocument::ReadText(const std::string& section, const std::string& key,
                                  const std::string& defaultValue) const {
  const auto value = text_.Value(section, key);
  return value ? DecodeValue(encoding_, *value) : defaultValue;
}

void IniDocument::Apply(Edit& edit) {
  if (!edit.text) {
    text_.Set(edit.section, edit.key, edit.value);
    return;
  }
  EncodedText encoded = EncodeValue(encoding_, edit.value);
  edit.lacking = std::move(encoded.lacking);
  if (!edit.lacking) text_.Set(edit.section, edit.key, encoded.bytes);
}

void IniDocument::Record(Edit edit) {
  auto same = std::find_if(edits_.begin(), edits_.end(), [&](const Edit& e) {
    return e.section == edit.section && e.key == edit.key;
  });
  if (same == edits_.end()) {
    same = edits_.insert(edits_.end(), std::move(edit));
  } else {
    *same = std::move(edit);
  }
  Apply(*same);
}

void IniDocument::Set(const std::string& section, const std::string& key,
                      const std::string& value) {
  Record({section, key, value, false, std::nullopt});
}

void IniDocument::SetText(const std::string& section, const std::string& key,
                          const std::string& text) {
  Record({section, key, text, true, std::nullopt});
}

void IniDocument::SetInteger(const std::string& section, const std::string& key,
                             std::int32_t value) {
  Set(section, key, DecimalText(value));
}

void IniDocument::Save() {
  if (readFailure_ || StampOf(path_) != stamp_) Load();
  if (readFailure_) {
    throw FileWriteError(
        path_, std::string(texts::kSettingsKeptUnread) + "\n" + DescribeFileFailure(*readFailure_));
  }
  // Written as anything else, the character would come back as another
  // one at the next start; the operator can still change it.
  for (const Edit& edit : edits_) {
    if (edit.lacking) {
      throw FileWriteError(path_,
                           DescribeValueNotInCodePage(edit.section, edit.key, *edit.lacking));
    }
  }
  // Past the read limit the next start would ignore the file and every
  // later close refuse it: better to refuse this one, while the operator
  // can still shorten what made it grow.
  if (text_.Content().size() > kMaxFileSize) Fail(path_, {FailureKind::WouldBeTooLarge, ""});
  WriteSettingsFile(path_, text_.Content(), createFolder_);
  stamp_ = StampOf(path_);
}

}  // namespace zmt
