#pragma once
// What zmtctl takes from the console's settings file when the command line
// does not say it: the link, the baud rate, the machine address, the COM
// port map and the service access code. zmtctl only reads the file.
#include <optional>
#include <string>

#include "core/console_state.h"
#include "link/serial_devices.h"

namespace zmt {
class IniDocument;
}

namespace zmt::ctl {

struct SettingsDefaults {
  std::string ip;         // [COMMUNICATION] IP
  std::string port;       // [COMMUNICATION] PORT
  int comNumber = 1;      // [COMMUNICATION] COMNUM, as the window's list index + 1
  std::string baud;       // [COMMUNICATION] COMBAUD, as the window's list text
  std::string machineId;  // [COMMUNICATION] MACHINEID
  SerialDevices ports;    // [PORTS]
  std::optional<std::string> accessCodeText;  // [SERVICE] ACCESSCODE
  std::string stationName;                    // [STATION] name
  std::string operatorName;                   // [STATION] operator
  std::string historyPath;  // [HISTORY] path: the history's file, "off", or empty: the default
};

SettingsDefaults ReadSettingsDefaults(const IniDocument& file);

// The console's settings file for a zmtctl at `executablePath`: the one the
// console installed beside it would read.
std::string ConsoleSettingsPath(const std::string& executablePath);

// The access code: ZMT_ACCESS_CODE when set, else the file's, else the
// console's default. The error says which one is wrong, never its value.
struct AccessCodeChoice {
  std::optional<AccessCode> code;
  std::string error;
};
AccessCodeChoice ChooseAccessCode(const char* environmentValue,
                                  const std::optional<std::string>& fileText);

}  // namespace zmt::ctl
