#pragma once
// The console's own errors. Their messages are the texts the operator sees
// in the error report, so they are fixed and tested.
#include <stdexcept>
#include <string>

namespace zmt {

class ZmtError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A text that is not an integer text.
class ConvertError : public ZmtError {
 public:
  explicit ConvertError(const std::string& text);
};

// A choice index outside its list.
class ListIndexError : public ZmtError {
 public:
  explicit ListIndexError(int index);
};

// Writing to a port that is closed.
class PortNotOpenError : public ZmtError {
 public:
  PortNotOpenError();
};

// Opening a port failed; the reason is for the error report only.
class PortOpenError : public ZmtError {
 public:
  using ZmtError::ZmtError;
};

// The settings file could not be written.
class FileWriteError : public ZmtError {
 public:
  explicit FileWriteError(const std::string& path);
};

}  // namespace zmt
