#pragma once
// The link settings and the machine address, kept from one run to the next.
#include "console/form_controls.h"
#include "console/ini_file.h"

namespace zmt {

inline constexpr const char* kSettingsSection = "COMMUNICATION";

void LoadSettings(const FormControls& c, const IniFile& file);
// Writes the five keys in order, each at once; raises on the first failure.
void SaveSettings(const FormControls& c, IniFile& file);

}  // namespace zmt
