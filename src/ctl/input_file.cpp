/*
 * Reads a named file or standard input into memory up to a bound, and turns a failed open or read
 * into a message that starts with the path. Only a descriptor opened here is closed again.
 */
#include "ctl/input_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "ctl/ctl_texts.h"

namespace zmt::ctl {

std::string DescribeReadFailure(const Failure& failure) {
  // The shared wording serves a save, where a name that is not there means
  // its folder is not; a file to read is simply missing.
  if (failure.kind == FailureKind::NotFound) return texts::kFileMissing;
  return DescribeFileFailure(failure);
}

std::variant<std::string, std::string> ReadInputFile(const std::string& path, std::size_t limit) {
  const bool standardInput = path == "-";
  const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Both alternatives are std::string, so the index alone tells an error (1) from the bytes (0).
    return std::variant<std::string, std::string>(
        std::in_place_index<1>, path + ": " + DescribeReadFailure(FailureFromErrno(errno)));
  }
  std::string text;
  char buffer[65536];
  // The last read may overshoot by most of a buffer. With a limit of 100, a 5000-byte file may
  // arrive in one read and is then cut to 101 bytes, enough to show it is too big.
  while (text.size() <= limit) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      // Saved first, since close may overwrite errno.
      const int error = errno;
      if (!standardInput) ::close(fd);
      return std::variant<std::string, std::string>(
          std::in_place_index<1>, path + ": " + DescribeReadFailure(FailureFromErrno(error)));
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  if (!standardInput) ::close(fd);
  if (text.size() > limit + 1) text.resize(limit + 1);
  return std::variant<std::string, std::string>(std::in_place_index<0>, std::move(text));
}

}  // namespace zmt::ctl
