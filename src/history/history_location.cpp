/*
 * Takes the environment into plain strings first, then chooses the history's path from those
 * strings alone, so the choice itself reads nothing from the process.
 */
#include "history/history_location.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace zmt::history {

HistoryEnvironment HistoryEnvironment::OfProcess() {
  HistoryEnvironment environment;
  // Unset leaves dataHome empty, which HistoryPath treats like a relative path.
  if (const char* dataHome = std::getenv("XDG_DATA_HOME")) environment.dataHome = dataHome;
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    environment.home = home;
  } else if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir) {
    // Copied at once, since getpwuid's record may be overwritten by a later call.
    environment.home = user->pw_dir;
  }
  return environment;
}

std::optional<std::string> HistoryPath(const std::optional<std::string>& option,
                                       const std::string& setting,
                                       const HistoryEnvironment& environment) {
  // An option that is given but empty still displaces the setting, and then leads to the default
  // path.
  const std::string chosen = option ? *option : setting;
  if (chosen == kHistoryOff) return std::nullopt;
  if (!chosen.empty()) return chosen;
  // XDG's base directory rules ignore a relative XDG_DATA_HOME.
  const std::string base = environment.dataHome.starts_with('/')
                               ? environment.dataHome
                               : environment.home + "/.local/share";
  return base + "/zmtteszt/history.sqlite3";
}

}  // namespace zmt::history
