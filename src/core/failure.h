#pragma once
// Why the system refused to open a port or to read or write a file, as far
// as it can be told, and the operator's words for it. The ports and the
// settings file only classify what the system said; the wording is here,
// beside the other texts, so every such report reads the same.
#include <string>

namespace zmt {

enum class FailureKind {
  Other,             // only the system's own text says more
  NotFound,          // no such device, file or folder
  PermissionDenied,  // the user may not
  Busy,              // another program holds the device
  StaleLock,         // a lock file left by a process that runs no more, which may not be removed
  ReadOnly,          // a read-only file or file system
  NoSpace,           // the disk or the user's quota is full
  NotRegularFile,    // a folder, a pipe or a device where a file belongs
  TooLarge,          // more than a settings file can sensibly hold
  WouldBeTooLarge,   // a save that would make the settings file too large to read
  WideEncoding,      // a settings file in UTF-16 or UTF-32, which the console does not read
  NoSuchPort,        // a COM number that names no port
  SettingsRefused,   // the device refused the rate or the framing
  NoAddress,         // an empty address
  HostNotFound,      // a name that does not resolve
  BadTcpPort,        // neither a port number nor a known service name
  ChangedWhileOpen,  // another address or port while the link is open
  DeviceGone,        // an open serial device vanished
  WriteFailed,       // an open serial device refused what was written to it
  Refused,           // nothing accepted the TCP connection
  Unreachable,       // no route to the TCP address: host or network unreachable
  ConnectTimedOut,   // the TCP connect went unanswered for kConnectWaitMs
  ConnectFailed,     // the TCP connect failed otherwise; the system's text says how
  LookupFailed,      // the name server did not answer a host name lookup
  NoReader,          // a pipe (FIFO) nobody has open for reading
  NoNewFile,         // the folder is there, but the system makes no file in it (/proc)
  RecordLimit,       // the session record reached its size limit
  ReaderBehind,      // the session record's reader does not keep up
};

struct Failure {
  Failure(FailureKind kindOf = FailureKind::Other, std::string words = "", std::string about = "")
      : kind(kindOf), systemText(std::move(words)), file(std::move(about)) {}
  FailureKind kind;
  std::string systemText;  // the system's own words, when there are any
  std::string file;        // the file it is about, where that is not the one opened
};

// The kind of an errno value, with the system's text for it.
Failure FailureFromErrno(int error);
// The same for a file at `path` that could not be opened, created or
// written: where the errno alone would mislead, the path is looked at (a
// FIFO without a reader gives ENXIO, a folder such as /proc that makes no
// new file gives ENOENT, neither a missing device or folder).
Failure FailureOfFile(const std::string& path, int error);

// Why a serial device cannot be opened and the fix where there is one
// (empty when none), as the window words them.
struct SerialFailureWords {
  std::string why;
  std::string fix;
};
SerialFailureWords WordSerialFailure(const Failure& failure);

// The lines below a link failure box's first line: what was opened and why
// it failed, with the fix where there is one.
std::string DescribeSerialFailure(int comNumber, const std::string& device, const Failure& failure);
std::string DescribeTcpFailure(const std::string& address, const std::string& port,
                               const Failure& failure);
// Why the settings file could not be read or written (no path: the
// report's first line names it).
std::string DescribeFileFailure(const Failure& failure);
// The box when the log could not be saved to `path`: where, why, what to do.
std::string DescribeLogNotSaved(const std::string& path, const Failure& failure);
// Why a value typed in the window cannot be saved: the settings file's code
// page has no byte for `character` (UTF-8), the first such in [section] key.
std::string DescribeValueNotInCodePage(const std::string& section, const std::string& key,
                                       const std::string& character);
// The warning for a session record that cannot be opened or written.
std::string DescribeRecordFailure(const std::string& path, const Failure& failure);
// The start-up warning for a settings file that is there but was not read.
std::string DescribeUnreadSettings(const std::string& path, const Failure& failure);

}  // namespace zmt
