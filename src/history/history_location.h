#pragma once
// Where the bench's history lives: the path given on the command line, else
// the settings file's, else $XDG_DATA_HOME/zmtteszt/history.sqlite3 (with
// ~/.local/share in its place when that is unset or not absolute). "off"
// from either keeps no history.
#include <optional>
#include <string>

namespace zmt::history {

inline constexpr const char* kHistoryOff = "off";

struct HistoryEnvironment {
  std::string dataHome;  // $XDG_DATA_HOME
  std::string home;      // $HOME, or the user's home from the password file
  static HistoryEnvironment OfProcess();
};

// Nothing: no history is kept.
std::optional<std::string> HistoryPath(const std::optional<std::string>& option,
                                       const std::string& setting,
                                       const HistoryEnvironment& environment);

}  // namespace zmt::history
