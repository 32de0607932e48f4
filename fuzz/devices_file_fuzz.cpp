// Any bytes as a bench's devices file: parsing never fails but by saying
// where, within the text and in one line; every device is on a line of its
// own, in order, within the limit; each link's name reads back as the same
// link; and no link appears twice.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "ctl/devices_file.h"
#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  zmt::SerialDevices ports;
  ports.Map(1, "/dev/ttyUSB0");
  const auto parsed = zmt::ctl::ParseDevicesFile(text, ports);
  // A line ends at LF, CR LF or a lone CR.
  int lines = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    lines += text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
  }
  lines += !text.empty() && text.back() != '\n' && text.back() != '\r';

  if (const auto* error = std::get_if<zmt::ctl::DevicesFileError>(&parsed)) {
    ZMT_FUZZ_CHECK(error->line >= 0 && error->line <= lines);
    const std::string described = zmt::ctl::DescribeDevicesFileError(*error);
    ZMT_FUZZ_CHECK(!described.empty() && described.find('\n') == std::string::npos);
    return 0;
  }
  const auto& devices = std::get<std::vector<zmt::ctl::DeviceEntry>>(parsed);
  ZMT_FUZZ_CHECK(!devices.empty() && devices.size() <= zmt::ctl::kMaxDevices);
  int previous = 1;  // the header's line at least
  std::set<std::string> names;
  for (const auto& device : devices) {
    ZMT_FUZZ_CHECK(device.line > previous && device.line <= lines);
    previous = device.line;
    const std::string name = device.link.Name();
    ZMT_FUZZ_CHECK(names.insert(name).second);
    const auto again = zmt::ctl::ParseLinkName(name, ports);
    ZMT_FUZZ_CHECK(std::holds_alternative<zmt::ctl::LinkTarget>(again));
    ZMT_FUZZ_CHECK(std::get<zmt::ctl::LinkTarget>(again).Name() == name);
    ZMT_FUZZ_CHECK(device.label.find_first_of("\r\n") == std::string::npos);
  }
  return 0;
}
