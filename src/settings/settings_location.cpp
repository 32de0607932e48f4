/*
 * Picks the path of the settings file from the executable's path and the user's environment.
 * LocateSettings tries the place beside the program first and turns to the per-user folder only
 * when nothing is there and the program's folder is the install folder or not writable. It creates
 * nothing itself.
 */
#include "settings/settings_location.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace zmt {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Compares resolved paths, so a link or a ".." in one spelling does not hide a match; a path that
// cannot be resolved counts as different.
bool SameFolder(const std::filesystem::path& a, const std::string& b) {
  if (b.empty()) return false;
  std::error_code ec;
  const auto left = std::filesystem::weakly_canonical(a, ec);
  if (ec) return false;
  const auto right = std::filesystem::weakly_canonical(b, ec);
  return !ec && left == right;
}

}  // namespace

SettingsEnvironment SettingsEnvironment::OfProcess(std::string installedBinDir) {
  SettingsEnvironment env{Environment("XDG_CONFIG_HOME"), Environment("HOME"),
                          std::move(installedBinDir)};
  if (env.home.empty()) {
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) env.home = user->pw_dir;
  }
  return env;
}

std::string SettingsPathFor(const std::string& executablePath) {
  std::filesystem::path path(executablePath);
  // Only the last extension goes: "tool-1.2" becomes "tool-1.ini".
  path.replace_extension(".ini");
  return path.string();
}

SettingsLocation LocateSettings(const std::string& executablePath, const SettingsEnvironment& env) {
  const std::string beside = SettingsPathFor(executablePath);
  // Anything already there, even a dangling link or something that is no
  // file, is the user's choice: it is used, and reported if it fails.
  struct stat st {};
  if (::lstat(beside.c_str(), &st) == 0) return {beside, false};

  std::filesystem::path folder = std::filesystem::path(beside).parent_path();
  // A bare program name has no parent path, and an empty path would fail the access check below.
  if (folder.empty()) folder = ".";
  const bool installed = SameFolder(folder, env.installedBinDir);
  // Creating a file takes both write and search permission on the folder; AT_EACCESS asks for the
  // effective user, under whom the save runs.
  const bool writable = ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
  if (!installed && writable) return {beside, false};

  std::filesystem::path config;
  if (std::filesystem::path(env.xdgConfigHome).is_absolute()) {
    config = env.xdgConfigHome;
  } else if (!env.home.empty()) {
    config = std::filesystem::path(env.home) / ".config";
  } else {
    return {beside, false};  // nowhere else to go; the save reports why it fails
  }
  return {(config / "zmtteszt" / "zmtteszt.ini").string(), true};
}

}  // namespace zmt
