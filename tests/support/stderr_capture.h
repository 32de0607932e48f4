#pragma once
// Catches what the process writes to standard error while it lives.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/temp_dir.h"

namespace zmt::test_support {

class StderrCapture {
 public:
  StderrCapture() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    std::FILE* file = std::fopen(path_.c_str(), "w");
    ::dup2(::fileno(file), STDERR_FILENO);
    std::fclose(file);
  }
  ~StderrCapture() { Stop(); }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Ends the capture and returns what was written.
  std::string Stop() {
    if (saved_ >= 0) {
      std::fflush(stderr);
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
      saved_ = -1;
    }
    return dir_.Read("stderr");
  }

 private:
  TempDir dir_;
  std::string path_ = dir_.Path("stderr");
  int saved_ = -1;
};

}  // namespace zmt::test_support
