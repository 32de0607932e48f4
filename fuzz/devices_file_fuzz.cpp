// Any bytes as a bench's devices file: parsing never fails but by saying
// where, within the text and in one line; every device is on a line of its
// own, in order, within the limit; each link's name reads back as the same
// link; no link appears twice; every label is UTF-8, whichever encoding the
// file had; a file read from UTF-8 reads the same saved in Windows-1250;
// and one device on two rows is told at a device's line, in one line.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "core/utf8.h"
#include "ctl/devices_file.h"
#include "ctl/same_device.h"
#include "fuzz/check.h"

namespace {

bool SameDevices(const std::vector<zmt::ctl::DeviceEntry>& a,
                 const std::vector<zmt::ctl::DeviceEntry>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].line != b[i].line || a[i].link.Name() != b[i].link.Name() ||
        a[i].address != b[i].address || a[i].label != b[i].label) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  zmt::SerialDevices ports;
  ports.Map(1, "/dev/ttyUSB0");
  const auto parsed = zmt::ctl::ParseDevicesFile(text, ports);
  const int lines = zmt::fuzz::EditorLineCount(text);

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
    ZMT_FUZZ_CHECK(zmt::IsUtf8(device.label));
  }

  // Saved in Windows-1250 its lines are no longer and its file no larger,
  // so nothing the UTF-8 file passes is refused.
  if (const auto saved = zmt::fuzz::SavedInWindows1250(text)) {
    const auto again = zmt::ctl::ParseDevicesFile(*saved, ports);
    ZMT_FUZZ_CHECK(std::holds_alternative<std::vector<zmt::ctl::DeviceEntry>>(again));
    ZMT_FUZZ_CHECK(SameDevices(std::get<std::vector<zmt::ctl::DeviceEntry>>(again), devices));
  }

  if (const auto twice = zmt::ctl::FindOneDeviceTwice(devices)) {
    bool atADevice = false;
    for (const auto& device : devices) atADevice = atADevice || device.line == twice->line;
    ZMT_FUZZ_CHECK(atADevice && twice->line > devices.front().line);
    const std::string described = zmt::ctl::DescribeDevicesFileError(*twice);
    ZMT_FUZZ_CHECK(zmt::IsUtf8(described) && described.find('\n') == std::string::npos);
  }
  return 0;
}
