/*
 * Keeps exceptions from UI handlers inside: a throw becomes a report and false, while an empty
 * handler counts as success.
 */
#include "console/handler_guard.h"

#include <exception>

namespace zmt {

bool HandlerGuard::Run(const std::function<void()>& handler) noexcept {
  if (!handler) return true;
  try {
    handler();
    return true;
  } catch (const std::exception& error) {
    reporter_.Report(error.what());
  } catch (...) {
    reporter_.Report("?");
  }
  return false;
}

}  // namespace zmt
