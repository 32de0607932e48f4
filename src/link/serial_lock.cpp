/*
 * Finds the lock file that belongs to a serial device and judges whether the process named in it
 * still runs. SerialLockPath builds the file's name and picks its folder; CheckLockHolder reads a
 * file, takes process id and host from ParseLockFile and probes the process. Whatever stays in
 * doubt counts as Running, so Gone needs proof that the process does not exist.
 */
#include "link/serial_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

#include "core/integer_text.h"

namespace zmt {
namespace {

// Qt's folders, in Qt's order; the last is its temporary folder.
std::string LockFolderFor(const std::string& fileName) {
  const char* tmp = std::getenv("TMPDIR");
  const std::array<std::string, 9> folders = {
      "/var/lock",         "/etc/locks", "/var/spool/locks",
      "/var/spool/uucp",   "/tmp",       "/var/tmp",
      "/var/lock/lockdev", "/run/lock",  (tmp && *tmp) ? std::string(tmp) : "/tmp"};
  for (const std::string& folder : folders) {
    if (::access(folder.c_str(), R_OK) != 0) continue;
    std::string path = folder;
    path += '/';
    path += fileName;
    // A lock already there is found even where the folder cannot be written; otherwise the first
    // writable folder wins.
    if (::access(path.c_str(), F_OK) == 0 || ::access(folder.c_str(), W_OK) == 0) return path;
  }
  return "";
}

std::string_view Line(std::string_view& rest) {
  const std::size_t end = rest.find('\n');
  const std::string_view line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return line;
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

std::string SerialLockPath(const std::string& devicePath) {
  // /dev/serial/by-id/x becomes LCK..serial_by-id_x; a slash left in would point into a subfolder.
  std::string name = devicePath.rfind("/dev/", 0) == 0 ? devicePath.substr(5) : devicePath;
  for (char& ch : name) {
    if (ch == '/') ch = '_';
  }
  return LockFolderFor("LCK.." + name);
}

std::optional<LockOwner> ParseLockFile(std::string_view content) {
  std::string_view rest = content;
  const std::string_view first = Trimmed(Line(rest));
  if (first.empty() || first.front() == '-') return std::nullopt;
  const auto pid = TryReadDecimal(first);
  if (!pid || *pid <= 0) return std::nullopt;
  // Called to move `rest` on to the third line, the host.
  Line(rest);  // the program's name
  return LockOwner{*pid, std::string(Trimmed(Line(rest)))};
}

LockHolder CheckLockHolder(const std::string& path) {
  // O_NONBLOCK keeps a FIFO of this name from blocking the open; a symbolic link fails it and
  // counts as Running.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? LockHolder::None : LockHolder::Running;
  // A lock file holds a few short lines; what lies beyond is not one.
  std::array<char, 256> buffer{};
  const ssize_t got = ::read(fd, buffer.data(), buffer.size());
  ::close(fd);
  if (got <= 0) return LockHolder::Running;
  const auto owner = ParseLockFile({buffer.data(), static_cast<std::size_t>(got)});
  // The bound keeps the id intact in the cast to pid_t below.
  if (!owner || owner->pid > 0x3FFFFFFF) return LockHolder::Running;
  if (!owner->host.empty()) {
    std::array<char, 256> host{};
    if (::gethostname(host.data(), host.size() - 1) != 0 || owner->host != host.data()) {
      return LockHolder::Running;  // another host's process: not ours to judge
    }
  }
  // Signal 0 delivers nothing and just tests for the process; EPERM means it exists under another
  // user.
  if (::kill(static_cast<pid_t>(owner->pid), 0) == 0 || errno != ESRCH) return LockHolder::Running;
  return LockHolder::Gone;
}

}  // namespace zmt
