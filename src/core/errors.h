#pragma once
// The console's own errors. Their messages are the texts the operator sees
// in the error report, so they are fixed and tested.
#include <stdexcept>
#include <string>
#include <vector>

#include "core/failure.h"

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

// Opening a port failed. The message is the operator's description: what
// was opened and why it failed (DescribeSerialFailure, DescribeTcpFailure).
class PortOpenError : public ZmtError {
 public:
  PortOpenError(const std::string& description, FailureKind kind)
      : ZmtError(description), kind_(kind) {}
  FailureKind Kind() const { return kind_; }

 private:
  FailureKind kind_;
};

// The settings file could not be written: "Unable to write to <path>", and
// on the lines below it why.
class FileWriteError : public ZmtError {
 public:
  explicit FileWriteError(const std::string& path, const std::string& reason = "");
};

// The errors of a handler that went on past each of them, in order: the
// answer reader handles every line of an event however many fail. Each is
// reported as if it had ended a handler of its own.
class HandlerErrors : public ZmtError {
 public:
  explicit HandlerErrors(std::vector<std::string> messages)
      : ZmtError(messages.empty() ? "" : messages.front()), messages_(std::move(messages)) {}
  const std::vector<std::string>& Messages() const { return messages_; }

 private:
  std::vector<std::string> messages_;
};

}  // namespace zmt
