/*
 * Reads the settings file's values as defaults for a run, finds that file, and picks the access
 * code. List positions become a COM number and a baud text here, so later code never sees an
 * index. The access code stays raw text until ChooseAccessCode weighs it against the environment.
 */
#include "ctl/ctl_settings.h"

#include "console/window_design.h"
#include "ctl/ctl_texts.h"
#include "protocol/service_frame.h"
#include "settings/ini_document.h"
#include "settings/settings.h"
#include "settings/settings_location.h"

namespace zmt::ctl {

SettingsDefaults ReadSettingsDefaults(const IniDocument& file) {
  SettingsDefaults d;
  d.ip = file.ReadText(kSettingsSection, "IP", "");
  d.port = file.ReadText(kSettingsSection, "PORT", "");
  d.machineId = file.ReadText(kSettingsSection, "MACHINEID", "");
  // The window keeps list positions; a position outside its list selects
  // nothing there, and the first entry here.
  const int com = file.ReadInteger(kSettingsSection, "COMNUM", 0);
  // Positions count from 0 and COM numbers from 1, so a stored 2 means COM3.
  d.comNumber = com >= 0 && com < SerialDevices::kCount ? com + 1 : 1;
  const int baud = file.ReadInteger(kSettingsSection, "COMBAUD", 0);
  d.baud =
      design::kBaudItems[baud >= 0 && static_cast<std::size_t>(baud) < design::kBaudItems.size()
                             ? static_cast<std::size_t>(baud)
                             : 0];
  d.ports = SerialDevices(ReadPortMap(file));
  d.accessCodeText = ReadAccessCodeText(file);
  d.stationName = file.ReadText("STATION", "name", "");
  d.operatorName = file.ReadText("STATION", "operator", "");
  d.historyPath = ReadHistorySetting(file);
  return d;
}

// "/opt/bin/zmtctl" asks for the settings of "/opt/bin/zmtteszt"; a path without a slash uses the
// current folder.
std::string ConsoleSettingsPath(const std::string& executablePath) {
  const std::size_t slash = executablePath.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : executablePath.substr(0, slash);
  const SettingsLocation where =
      LocateSettings(folder + "/zmtteszt", SettingsEnvironment::OfProcess(ZMT_INSTALL_BINDIR));
  return where.path;
}

AccessCodeChoice ChooseAccessCode(const char* environmentValue,
                                  const std::optional<std::string>& fileText) {
  // An empty variable counts as unset. One that is set but malformed is an error, not a reason to
  // fall back to the file.
  if (environmentValue != nullptr && *environmentValue != '\0') {
    const auto code = ParseAccessCode(environmentValue);
    if (!code) return {std::nullopt, texts::kBadAccessCodeEnv};
    return {code, ""};
  }
  const auto code = AccessCodeSetting(fileText);
  if (!code) return {std::nullopt, texts::kBadAccessCodeFile};
  return {code, ""};
}

}  // namespace zmt::ctl
