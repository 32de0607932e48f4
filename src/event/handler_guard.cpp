/*
 * Runs a handler and turns what it throws into reports: one for each message of a HandlerErrors,
 * otherwise a single one. An empty handler counts as success.
 */
#include "event/handler_guard.h"

#include <exception>

#include "core/errors.h"

namespace zmt {

bool HandlerGuard::Run(const std::function<void()>& handler) noexcept {
  if (!handler) return true;
  try {
    handler();
    return true;
  } catch (const HandlerErrors& errors) {
    for (const std::string& message : errors.Messages()) reporter_.Report(message);
  } catch (const std::exception& error) {
    reporter_.Report(error.what());
  } catch (...) {
    reporter_.Report("?");
  }
  return false;
}

}  // namespace zmt
