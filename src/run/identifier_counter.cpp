/*
 * Hands out identifiers from a text file that holds the next free number, so that processes
 * sharing the file do not get the same one. TakeIdentifier takes an exclusive lock on a file
 * beside the counter, then TakeLocked reads the number, stores its successor and returns the
 * number read. The successor reaches the disk before the number is given, so a crash in between
 * can skip a number but not repeat it. The result is the number, a busy lock or a failure with its
 * text.
 */
#include "run/identifier_counter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "core/failure.h"
#include "core/integer_text.h"
#include "core/utf8.h"
#include "run/run_texts.h"

namespace zmt {
namespace {

namespace rt = run_texts;

// Closes on every way out; a copy would close it twice.
struct Descriptor {
  explicit Descriptor(int opened) : fd(opened) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

std::string Why(const std::string& path, int error) {
  return DescribeFileFailure(FailureOfFile(path, error));
}

CounterFailed Failed(const std::string& path, const char* what, const std::string& why) {
  return CounterFailed{rt::kCounterFile + path + what + why + rt::kCounterNothingGiven};
}

// write may take only part of the bytes, so the rest is sent again until none are left. A result
// of zero counts as failure, as repeating it might never end.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

// "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".", the working folder.
std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Read, reserve, and only then give: the lock is held throughout.
CounterTake TakeLocked(const std::string& path) {
  // O_NOFOLLOW refuses a symbolic link as the last part of the path; the rename below would
  // replace the link itself and leave its target unchanged.
  Descriptor in{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
  if (in.fd < 0 && errno == ENOENT)
    return CounterFailed{rt::kCounterFile + path + rt::kCounterMissing};
  if (in.fd < 0) return Failed(path, rt::kCounterUnreadable, Why(path, errno));
  // One byte more than a counter may have, so an overlong file fills the buffer and
  // ParseCounterText refuses it by its size.
  char buffer[kMaxCounterBytes + 1];
  std::size_t got = 0;
  for (;;) {
    const ssize_t n = ::read(in.fd, buffer + got, sizeof buffer - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failed(path, rt::kCounterUnreadable, Why(path, errno));
    if (n == 0 || (got += static_cast<std::size_t>(n)) == sizeof buffer) break;
  }
  const std::string_view text(buffer, got);
  const auto next = ParseCounterText(text);
  if (!next) {
    const std::string shown = BlankControls(text.substr(0, 32), false);
    return CounterFailed{rt::kCounterFile + path + rt::kCounterNotANumber + "„" + shown +
                         (got > 32 ? "…" : "") + "”" + rt::kCounterNotANumberFix};
  }
  // The file may hold kCounterEnd itself: it is what stays behind once the last number has been
  // given.
  if (*next >= kCounterEnd) return CounterFailed{rt::kCounterFile + path + rt::kCounterExhausted};

  // In the counter's own folder, so the rename stays within one file system and swaps the file in
  // one step. The lock keeps two takers from writing this name at once.
  const std::string fresh = path + ".new";
  const std::string content = DecimalText64(static_cast<std::int64_t>(*next + 1)) + "\n";
  {
    Descriptor out{::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
    if (out.fd < 0) return Failed(path, rt::kCounterUnwritable, Why(fresh, errno));
    if (!WriteAll(out.fd, content) || ::fsync(out.fd) != 0) {
      // Kept before unlink, which may overwrite errno.
      const int error = errno;
      ::unlink(fresh.c_str());
      return Failed(path, rt::kCounterUnwritable, Why(fresh, error));
    }
  }
  if (::rename(fresh.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(fresh.c_str());
    return Failed(path, rt::kCounterUnwritable, Why(path, error));
  }
  // The rename is durable only once the folder is.
  Descriptor folder{::open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (folder.fd < 0 || ::fsync(folder.fd) != 0) {
    return Failed(path, rt::kCounterUnwritable, Why(Folder(path), errno));
  }
  // With "41" in the file, it now holds "42" and 41 is given.
  return static_cast<std::uint32_t>(*next);
}

}  // namespace

// Accepts digits with blanks around them: " 12\n" gives 12, while an empty text, "-5" and "12 3"
// give nothing.
std::optional<std::uint64_t> ParseCounterText(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  if (text.size() > kMaxCounterBytes) return std::nullopt;
  std::size_t at = 0;
  while (at < text.size() && space(text[at])) ++at;
  const std::size_t begin = at;
  std::uint64_t value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
    // Checked at each digit, so the value is never above kCounterEnd when it is multiplied again.
    if (value > kCounterEnd) return std::nullopt;
    ++at;
  }
  if (at == begin) return std::nullopt;
  while (at < text.size() && space(text[at])) ++at;
  if (at != text.size()) return std::nullopt;
  return value;
}

CounterTake TakeIdentifier(const std::string& path, bool waitForLock) {
  // The lock has its own file because the counter is replaced by each rename, and a lock on it
  // would stay with the old file.
  const std::string lockPath = path + ".lock";
  Descriptor lock{::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)};
  if (lock.fd < 0) return Failed(path, rt::kCounterNoLock, Why(lockPath, errno));
  for (;;) {
    if (::flock(lock.fd, LOCK_EX | (waitForLock ? 0 : LOCK_NB)) == 0) break;
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return CounterBusy{};
    return Failed(path, rt::kCounterNoLock, Why(lockPath, errno));
  }
  // Closing the descriptor lets the lock go, and so does the process's end.
  return TakeLocked(path);
}

}  // namespace zmt
