#include "settings/settings.h"

#include <filesystem>

namespace zmt {

void LoadSettings(const FormControls& c, const IniDocument& file) {
  c.cbCom.SetItemIndex(file.ReadInteger(kSettingsSection, "COMNUM", 0));
  c.cbBaud.SetItemIndex(file.ReadInteger(kSettingsSection, "COMBAUD", 0));
  c.edtTCP.SetText(file.ReadText(kSettingsSection, "IP", ""));
  c.edtPort.SetText(file.ReadText(kSettingsSection, "PORT", ""));
  c.edtMachineID.SetText(file.ReadText(kSettingsSection, "MACHINEID", ""));
}

// The device paths as the file's bytes: the system names files in bytes,
// not in the window's text.
std::array<std::string, 4> ReadPortMap(const IniDocument& file) {
  std::array<std::string, 4> paths;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    paths[i] = file.ReadString(kPortsSection, "COM" + std::to_string(i + 1), "");
  }
  return paths;
}

std::optional<std::string> ReadAccessCodeText(const IniDocument& file) {
  // A value never holds a line break, so this default means "no key".
  const std::string missing = "\n";
  std::string text = file.ReadString(kServiceSection, "ACCESSCODE", missing);
  if (text == missing) return std::nullopt;
  return text;
}

std::optional<std::string> ReadRecordPath(const IniDocument& file) {
  const std::string path = file.ReadString(kRecordSection, "FILE", "");
  if (path.empty() || file.ReadInteger(kRecordSection, "ON", 1) == 0) return std::nullopt;
  const std::filesystem::path named(path);
  if (named.is_absolute()) return path;
  // Beside the settings file, not wherever the program happened to start.
  return (std::filesystem::path(file.Path()).parent_path() / named).string();
}

std::optional<std::string> RecordPathInUse(const std::optional<std::string>& option,
                                           const IniDocument& file) {
  return option ? option : ReadRecordPath(file);
}

std::string ReadHistorySetting(const IniDocument& file) {
  return file.ReadText(kHistorySection, "path", "");
}

void SaveSettings(const FormControls& c, IniDocument& file) {
  file.SetInteger(kSettingsSection, "COMNUM", c.cbCom.ItemIndex());
  file.SetInteger(kSettingsSection, "COMBAUD", c.cbBaud.ItemIndex());
  file.SetText(kSettingsSection, "IP", c.edtTCP.Text());
  file.SetText(kSettingsSection, "PORT", c.edtPort.Text());
  file.SetText(kSettingsSection, "MACHINEID", c.edtMachineID.Text());
  file.Save();
}

}  // namespace zmt
