#pragma once
// The session record's file, written so that it never holds the window: the
// descriptor is non-blocking, each line goes to the system in one write on
// a descriptor opened for appending, and what a pipe's reader has not taken
// yet waits in a bounded buffer of ours, written again from the event loop.
// A line is never torn by us: a line the reader took in part is finished
// before the next one. A crash loses at most the lines still waiting.
//
// The record stops, once, with its reason told: when the file cannot be
// opened, through OpenFailure, which the owner reads once the file stands;
// when it cannot be written, when the reader falls so far behind that the
// buffer is full, and when the record of this session reaches its size
// limit, through onFailure (and as the record's last line where one can
// still be written). After it nothing more is recorded and nothing is
// raised; the console goes on.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/failure.h"

namespace zmt {

class SessionRecordFile {
 public:
  using FailureHandler = std::function<void(const Failure& why)>;

  struct Limits {
    // What this session may add to the file; the last line comes on top.
    std::uint64_t sessionBytes = std::uint64_t{1} << 30;  // 1 GiB
    // What may wait for a reader that does not keep up.
    std::size_t waitingBytes = std::size_t{1} << 20;  // 1 MiB
  };

  // Opens at once. A failed open is kept in OpenFailure, never handed to
  // onFailure: the owner is still being built while this runs.
  SessionRecordFile(std::string path, FailureHandler onFailure, Limits limits);
  SessionRecordFile(std::string path, FailureHandler onFailure)
      : SessionRecordFile(std::move(path), std::move(onFailure), Limits{}) {}
  // Gives what waits one more try, without waiting, then closes.
  ~SessionRecordFile();
  SessionRecordFile(const SessionRecordFile&) = delete;
  SessionRecordFile& operator=(const SessionRecordFile&) = delete;

  // Writes the line and its line break, or keeps it waiting.
  void Append(const std::string& line) noexcept;
  // Writes what waits, as far as the reader takes it now; true when
  // something still waits (the caller tries again a little later).
  bool Flush() noexcept;

  // The record's last line when it stops at a limit, made of why (in the
  // operator's words); none when unset.
  void SetLastLine(std::function<std::string(const std::string& why)> lastLine) {
    lastLine_ = std::move(lastLine);
  }
  // Called when lines start to wait, so that Flush runs again later.
  void SetOnWaiting(std::function<void()> onWaiting) { onWaiting_ = std::move(onWaiting); }

  const std::string& Path() const { return path_; }
  // Why the file could not be opened; none when it was.
  const std::optional<Failure>& OpenFailure() const { return openFailure_; }
  // Nothing more is recorded (what waits may still be written).
  bool Failed() const { return stopped_; }
  std::size_t Waiting() const { return waiting_.size() - sent_; }

 private:
  bool WriteWaiting() noexcept;
  void Stop(const Failure& why, const char* lastWords) noexcept;
  void Fail(int error) noexcept;
  void Close() noexcept;

  std::string path_;
  std::optional<Failure> openFailure_;
  FailureHandler onFailure_;
  Limits limits_;
  std::function<std::string(const std::string&)> lastLine_;
  std::function<void()> onWaiting_;
  int fd_ = -1;
  bool stopped_ = false;
  bool regularFile_ = false;
  std::uint64_t accepted_ = 0;  // bytes this session added or keeps waiting
  std::string waiting_;         // lines the reader has not taken, from sent_ on
  std::size_t sent_ = 0;
};

}  // namespace zmt
