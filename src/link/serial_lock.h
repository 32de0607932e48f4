#pragma once
// The lock file that marks a serial device as taken (LCK..<name>, the UUCP
// convention Qt's serial port follows), and whether the process it names
// still runs. A lock left by a process that no longer runs (killed, or
// crashed) keeps every other program off the device until it is removed;
// the console removes it where the system lets it, and otherwise names it.
// Plain POSIX, shared by both programs.
#include <optional>
#include <string>
#include <string_view>

namespace zmt {

// Where Qt's serial port keeps the lock of the device at `devicePath`, named
// and placed as it does: the path without "/dev/", '/' as '_', after
// "LCK..", in the first lock folder that is readable and holds the file or
// may be written. Empty when no folder will do.
std::string SerialLockPath(const std::string& devicePath);

// What a lock file says of its holder. Its first line is the process id,
// alone or padded with blanks (UUCP); Qt's files add the program's name and
// the host's on the next two lines. Nothing when the first line is no id.
struct LockOwner {
  long long pid = 0;
  std::string host;  // empty when the file does not say
};
std::optional<LockOwner> ParseLockFile(std::string_view content);

enum class LockHolder {
  None,     // no lock file
  Running,  // the process it names runs (or may: another host's, or unreadable)
  Gone,     // the process it names runs no more on this host: the lock is stale
};
// Reads the lock file at `path` (its first bytes only) and asks the system
// whether its process runs.
LockHolder CheckLockHolder(const std::string& path);

}  // namespace zmt
