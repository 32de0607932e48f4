#pragma once
// The link settings and the machine address, kept from one run to the next.
#include <array>
#include <optional>
#include <string>

#include "core/form_controls.h"
#include "settings/ini_document.h"

namespace zmt {

inline constexpr const char* kSettingsSection = "COMMUNICATION";
inline constexpr const char* kPortsSection = "PORTS";
inline constexpr const char* kServiceSection = "SERVICE";
inline constexpr const char* kRecordSection = "RECORD";
inline constexpr const char* kHistorySection = "HISTORY";

void LoadSettings(const FormControls& c, const IniDocument& file);
// Which device each COM number opens ("PORTS", COM1..COM4; empty where the
// file maps none). Kept by hand; the console never writes it.
std::array<std::string, 4> ReadPortMap(const IniDocument& file);
// The service access code as the file spells it ("SERVICE", ACCESSCODE), or
// nothing when the file has no such key. Kept by hand, never written, never shown.
std::optional<std::string> ReadAccessCodeText(const IniDocument& file);
// The session record's file ("RECORD", FILE as the file's bytes), when one
// is named and ON is not 0 (a missing ON counts as 1); a relative path is
// taken from the settings file's folder. Kept by hand, never written.
std::optional<std::string> ReadRecordPath(const IniDocument& file);
// The record the console keeps: --record wins over the settings file.
std::optional<std::string> RecordPathInUse(const std::optional<std::string>& option,
                                           const IniDocument& file);
// The bench's history file as the settings file names it ("HISTORY", path):
// a path, "off", or empty for the default place. Kept by hand, never written.
std::string ReadHistorySetting(const IniDocument& file);
// Writes the five keys in order, in one save of the file; raises when it
// cannot be written.
void SaveSettings(const FormControls& c, IniDocument& file);

}  // namespace zmt
