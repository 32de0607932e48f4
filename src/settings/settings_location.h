#pragma once
// Where the settings file lives. Beside the executable, named after it
// (<program>.ini), so a portable copy carries its settings and an existing
// file is used where it is. Where the program's folder cannot hold a new
// file (a folder the user may not write, or the folder the program is
// installed to), the per-user file $XDG_CONFIG_HOME/zmtteszt/zmtteszt.ini
// (~/.config/zmtteszt/zmtteszt.ini by default) takes its place, for reading
// and for writing.
#include <string>

namespace zmt {

struct SettingsEnvironment {
  std::string xdgConfigHome;    // $XDG_CONFIG_HOME; used only when absolute
  std::string home;             // $HOME, or the user's home from the user database
  std::string installedBinDir;  // where an install puts the program; empty: none
  static SettingsEnvironment OfProcess(std::string installedBinDir);
};

struct SettingsLocation {
  std::string path;
  bool perUser = false;  // a save creates the missing folders
};

// The executable's path with the extension of its file name replaced by
// ".ini" (appended when there is none).
std::string SettingsPathFor(const std::string& executablePath);

SettingsLocation LocateSettings(const std::string& executablePath, const SettingsEnvironment& env);

}  // namespace zmt
