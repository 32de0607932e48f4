#pragma once
// Which device a COM number names. On Linux COMn is /dev/ttyS<n-1> unless
// the settings file maps it ("PORTS", keys COM1..COM4, e.g. COM1=/dev/ttyUSB0).
#include <array>
#include <string>

namespace zmt {

class SerialDevices {
 public:
  static constexpr int kCount = 4;
  using Paths = std::array<std::string, kCount>;  // COM1..COM4, empty: not mapped

  SerialDevices() = default;
  explicit SerialDevices(Paths mapped) : mapped_(std::move(mapped)) {}

  void Map(int comNumber, std::string path);
  // Empty when the number names no port.
  std::string PathFor(int comNumber) const;

 private:
  Paths mapped_;
};

}  // namespace zmt
