#include "session/session_record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace zmt {

SessionRecordFile::SessionRecordFile(std::string path, FailureHandler onFailure)
    : path_(std::move(path)), onFailure_(std::move(onFailure)) {
  // Non-blocking for the open alone: a pipe nobody reads would hold the
  // window at start-up; it fails at once instead.
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd_ < 0) {
    Fail(errno);
    return;
  }
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
}

SessionRecordFile::~SessionRecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

void SessionRecordFile::Append(const std::string& line) noexcept {
  if (fd_ < 0) return;
  std::string text;
  try {
    text = line + "\n";
  } catch (...) {
    Fail(ENOMEM);
    return;
  }
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(fd_, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      Fail(wrote < 0 ? errno : ENOSPC);
      return;
    }
    done += static_cast<std::size_t>(wrote);
  }
}

void SessionRecordFile::Fail(int error) noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!onFailure_) return;
  try {
    onFailure_(FailureFromErrno(error));
  } catch (...) {
  }
  onFailure_ = nullptr;
}

}  // namespace zmt
