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

  // One device named by its path, not through a COM number (zmtctl
  // --serial PATH): it opens as COM1, and its failures name the path alone.
  static SerialDevices Direct(std::string path);
  bool IsDirect() const { return direct_; }

  void Map(int comNumber, std::string path);
  // Empty when the number names no port.
  std::string PathFor(int comNumber) const;

 private:
  Paths mapped_;
  bool direct_ = false;
};

}  // namespace zmt
