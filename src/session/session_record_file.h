#pragma once
// The session record's file: each line goes to the system in one write on a
// descriptor opened for appending, with no buffer of ours in between, so a
// crash loses at most the line being written and a record already there
// stays whole. The first failure (to open or to write) is told once; after
// it nothing more is written and nothing is raised.
#include <functional>
#include <string>

#include "core/failure.h"

namespace zmt {

class SessionRecordFile {
 public:
  using FailureHandler = std::function<void(const Failure& why)>;

  // Opens at once; a failure reaches onFailure from inside the constructor.
  SessionRecordFile(std::string path, FailureHandler onFailure);
  ~SessionRecordFile();
  SessionRecordFile(const SessionRecordFile&) = delete;
  SessionRecordFile& operator=(const SessionRecordFile&) = delete;

  // Writes the line and its line break.
  void Append(const std::string& line) noexcept;

  const std::string& Path() const { return path_; }
  bool Failed() const { return fd_ < 0; }

 private:
  void Fail(int error) noexcept;

  std::string path_;
  FailureHandler onFailure_;
  int fd_ = -1;
};

}  // namespace zmt
