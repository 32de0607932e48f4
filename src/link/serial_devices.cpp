/*
 * Keeps one device path per COM number and falls back to the system's own name for a number that
 * has none.
 */
#include "link/serial_devices.h"

namespace zmt {

SerialDevices SerialDevices::Direct(std::string path) {
  SerialDevices devices;
  devices.Map(1, std::move(path));
  devices.direct_ = true;
  return devices;
}

void SerialDevices::Map(int comNumber, std::string path) {
  // A number outside 1..kCount is ignored, which keeps the index inside the array.
  if (comNumber >= 1 && comNumber <= kCount)
    mapped_[static_cast<std::size_t>(comNumber - 1)] = std::move(path);
}

std::string SerialDevices::PathFor(int comNumber) const {
  if (comNumber < 1 || comNumber > kCount) return "";
  const std::string& mapped = mapped_[static_cast<std::size_t>(comNumber - 1)];
#ifdef _WIN32
  return mapped.empty() ? "COM" + std::to_string(comNumber) : mapped;
#else
  // An empty path counts as unmapped: COM2 then gives /dev/ttyS1.
  return mapped.empty() ? "/dev/ttyS" + std::to_string(comNumber - 1) : mapped;
#endif
}

}  // namespace zmt
