#pragma once
// Which device a COM number names. On Linux COMn is /dev/ttyS<n-1> unless
// the settings file maps it ("PORTS", keys COM1..COM4, e.g. COM1=/dev/ttyUSB0).
#include <array>
#include <string>

namespace zmt {

class IniFile;

class SerialDevices {
 public:
  static constexpr int kCount = 4;
  static constexpr const char* kSection = "PORTS";

  void Map(int comNumber, std::string path);
  // Empty when the number names no port.
  std::string PathFor(int comNumber) const;

  // Reads the "PORTS" section; the console never writes it.
  static SerialDevices FromSettings(const IniFile& file);

 private:
  std::array<std::string, kCount> mapped_;
};

}  // namespace zmt
