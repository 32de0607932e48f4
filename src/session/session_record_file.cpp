#include "session/session_record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "record/record_texts.h"

namespace zmt {

SessionRecordFile::SessionRecordFile(std::string path, FailureHandler onFailure, Limits limits)
    : path_(std::move(path)), onFailure_(std::move(onFailure)), limits_(limits) {
  // Non-blocking for good: a pipe nobody reads fails the open at once, and
  // one whose reader stops reading makes lines wait instead of holding the
  // window (a regular file takes every write at once anyway).
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd_ < 0) {
    openFailure_ = FailureOfFile(path_, errno);
    stopped_ = true;
    onFailure_ = nullptr;  // this failure is told once, by OpenFailure
    return;
  }
  struct stat st {};
  regularFile_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

SessionRecordFile::~SessionRecordFile() {
  if (fd_ >= 0 && Waiting() > 0) WriteWaiting();
  Close();
}

void SessionRecordFile::Close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void SessionRecordFile::Append(const std::string& line) noexcept {
  if (stopped_ || fd_ < 0) return;
  try {
    const std::uint64_t size = line.size() + 1;
    if (accepted_ + size > limits_.sessionBytes) {
      Stop({FailureKind::RecordLimit, ""}, record_texts::kRecordLimitReached);
      return;
    }
    if (Waiting() + size > limits_.waitingBytes) {
      Stop({FailureKind::ReaderBehind, ""}, record_texts::kRecordReaderBehind);
      return;
    }
    // Written before what waits has gone would reorder the record.
    const bool wasWaiting = Waiting() > 0;
    if (sent_ == waiting_.size()) {
      waiting_.clear();
      sent_ = 0;
    }
    waiting_ += line;
    waiting_ += '\n';
    accepted_ += size;
    if (!wasWaiting && WriteWaiting() && onWaiting_) onWaiting_();
  } catch (...) {
    Fail(ENOMEM);
  }
}

bool SessionRecordFile::Flush() noexcept { return fd_ >= 0 && Waiting() > 0 && WriteWaiting(); }

// One write a line, as far as the reader takes them: a pipe takes a line of
// up to PIPE_BUF (4 KiB) bytes whole or not at all, so its reader never
// holds half a line, even of a record that ends while lines wait. True when
// something still waits.
bool SessionRecordFile::WriteWaiting() noexcept {
  while (sent_ < waiting_.size()) {
    const std::size_t lineEnd = waiting_.find('\n', sent_);
    const std::size_t end = lineEnd == std::string::npos ? waiting_.size() : lineEnd + 1;
    const ssize_t wrote = ::write(fd_, waiting_.data() + sent_, end - sent_);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (wrote <= 0) {
      const int error = wrote < 0 ? errno : ENOSPC;
      // A line a full disk cut in the middle is taken back, so the file
      // ends with a whole line (a pipe's reader has what it has).
      std::size_t torn = 0;
      if (sent_ > 0) {
        const std::size_t lastBreak = waiting_.rfind('\n', sent_ - 1);
        torn = lastBreak == std::string::npos ? sent_ : sent_ - lastBreak - 1;
      }
      if (regularFile_ && torn > 0) {
        const off_t fileEnd = ::lseek(fd_, 0, SEEK_END);
        if (fileEnd >= static_cast<off_t>(torn)) {
          (void)::ftruncate(fd_, fileEnd - static_cast<off_t>(torn));
        }
      }
      Fail(error);
      return false;
    }
    sent_ += static_cast<std::size_t>(wrote);
  }
  if (sent_ == waiting_.size()) {
    waiting_.clear();
    sent_ = 0;
    if (stopped_) Close();  // the last line is out
    return false;
  }
  // Taken lines go, so the buffer holds what waits and no more; a line
  // taken in part stays whole in it until it is out.
  if (sent_ > limits_.waitingBytes && waiting_[sent_ - 1] == '\n') {
    waiting_.erase(0, sent_);
    sent_ = 0;
  }
  return true;
}

void SessionRecordFile::Stop(const Failure& why, const char* lastWords) noexcept {
  stopped_ = true;
  try {
    if (lastLine_) {
      const bool wasWaiting = Waiting() > 0;
      waiting_ += lastLine_(lastWords);
      waiting_ += '\n';
      if (!wasWaiting && WriteWaiting() && onWaiting_) onWaiting_();
    }
  } catch (...) {
  }
  if (fd_ >= 0 && Waiting() == 0) Close();
  if (!onFailure_) return;
  try {
    onFailure_(why);
  } catch (...) {
  }
  onFailure_ = nullptr;
}

void SessionRecordFile::Fail(int error) noexcept {
  Close();
  stopped_ = true;
  waiting_.clear();
  sent_ = 0;
  if (!onFailure_) return;
  try {
    onFailure_(FailureOfFile(path_, error));
  } catch (...) {
  }
  onFailure_ = nullptr;
}

}  // namespace zmt
