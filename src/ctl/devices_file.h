#pragma once
// The bench's devices file: CSV with the header "link,address,label", one
// device a row; the header's separator, "," or ";", is the file's. A
// spreadsheet writes it, so it is UTF-8 or Windows-1250 (core/user_file_text).
// It comes from outside, so it is read within fixed limits, counted in the
// bytes as read, and an error names its line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ctl/link_target.h"

namespace zmt::ctl {

struct DeviceEntry {
  int line = 0;
  LinkTarget link;
  std::uint8_t address = 0;
  std::string label;
};

struct DevicesFileError {
  int line = 0;  // 0: the file as a whole
  std::string message;
};

inline constexpr std::size_t kMaxDevicesFileBytes = 1 << 20;
inline constexpr std::size_t kMaxDevicesLineBytes = 1024;
inline constexpr std::size_t kMaxDevices = 4096;

std::variant<std::vector<DeviceEntry>, DevicesFileError> ParseDevicesFile(
    std::string_view bytes, const SerialDevices& ports);

// "N. sor: ..." as the operator reads it.
std::string DescribeDevicesFileError(const DevicesFileError& error);

}  // namespace zmt::ctl
