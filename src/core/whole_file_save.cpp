#include "core/whole_file_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace zmt {

std::string FileBehindLinks(const std::string& path, int& error) {
  error = 0;
  std::filesystem::path at(path);
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at.string();
    std::error_code ec;
    const std::filesystem::path next = std::filesystem::read_symlink(at, ec);
    if (ec) {
      error = ec.value();
      return {};
    }
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  error = ELOOP;
  return {};
}

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

WholeFileSave::WholeFileSave(const std::string& path) { Open(path); }

void WholeFileSave::Open(const std::string& path) {
  int error = 0;
  target_ = FileBehindLinks(path, error);
  if (error != 0) return Fail(FailureOfFile(path, error));
  struct stat existing {};
  const bool exists = ::stat(target_.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) return Fail(FailureOfFile(target_, errno));
  if (exists) {
    // A device or a pipe would be replaced by a file; a folder cannot be.
    if (!S_ISREG(existing.st_mode)) return Fail({FailureKind::NotRegularFile, ""});
    if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
      return Fail(errno == EACCES || errno == EROFS ? Failure{FailureKind::ReadOnly, ""}
                                                    : FailureOfFile(target_, errno));
    }
  }
  temporary_ = target_ + ".XXXXXX";
  fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    // Named by the new file's path: that is what the folder refused.
    const Failure why = FailureOfFile(temporary_, errno);
    temporary_.clear();
    return Fail(why);
  }
  const mode_t mode = exists ? existing.st_mode & 07777 : 0666 & ~CurrentUmask();
  if (::fchmod(fd_, mode) != 0) Fail(FailureOfFile(target_, errno));
}

WholeFileSave::~WholeFileSave() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void WholeFileSave::Fail(Failure why) {
  if (!failure_) failure_ = std::move(why);
}

bool WholeFileSave::Write(std::string_view bytes) {
  while (!failure_ && !bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Fail(FailureOfFile(target_, n < 0 ? errno : EIO));
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return !failure_;
}

std::optional<Failure> WholeFileSave::Commit() {
  if (!failure_) {
    // The flush to the disk is where a file system that delays its writes
    // (NFS, a quota) tells of the space it did not have; one that cannot
    // flush at all has nothing to tell.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != ENOTSUP && errno != ENOSYS) {
      Fail(FailureOfFile(target_, errno));
    }
  }
  if (fd_ >= 0) {
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) Fail(FailureOfFile(target_, errno));
  }
  if (failure_) return failure_;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    Fail(FailureOfFile(target_, errno));
    return failure_;
  }
  temporary_.clear();
  // The rename itself reaches the disk with the folder.
  const std::string folder = std::filesystem::path(target_).parent_path().string();
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return std::nullopt;
}

std::optional<Failure> SaveWholeFile(const std::string& path, std::string_view content) {
  WholeFileSave save(path);
  save.Write(content);
  return save.Commit();
}

}  // namespace zmt
