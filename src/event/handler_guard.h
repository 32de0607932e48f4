#pragma once
// The one door through which the toolkit runs the console's handlers. An
// error that escapes a handler ends that handler here and goes to the error
// reporter; it never unwinds into the toolkit's event loop.
#include <functional>

#include "event/error_reporter.h"

namespace zmt {

class HandlerGuard {
 public:
  explicit HandlerGuard(ErrorReporter& reporter) : reporter_(reporter) {}
  // Returns false when the handler raised.
  bool Run(const std::function<void()>& handler) noexcept;

 private:
  ErrorReporter& reporter_;
};

}  // namespace zmt
