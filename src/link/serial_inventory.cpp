#include "link/serial_inventory.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>

#include "core/texts.h"

namespace zmt {
namespace {

namespace fs = std::filesystem;

// Names udev or a driver gives a serial device only when one is there.
constexpr const char* kHotplugPrefixes[] = {"ttyUSB", "ttyACM", "ttyAMA", "rfcomm"};

bool HasNumberAfter(const std::string& name, const std::string& prefix) {
  return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The kernel makes ttyS0..ttyS<nr_uarts-1> whether or not a UART answers
// there (4 by default, up to 32), so the node alone says nothing. A port
// with nothing behind it still has /sys/class/tty/ttySn/device (the 8250
// driver links the spare ones to its platform device "serial8250"), but
// its `type` is 0, PORT_UNKNOWN: the probe found no UART. A real one
// (16550A is 4) links to the bus it was found on (pnp, pci, a device tree
// node). Without a `type` file the driver is not the serial core's, and the
// device link is all there is to go by. A ttyS with no device link at all
// is not hardware.
bool IsRealUart(const fs::path& sysRoot, const std::string& name) {
  const fs::path entry = sysRoot / "class" / "tty" / name;
  std::error_code ec;
  if (!fs::exists(entry / "device", ec)) return false;
  std::ifstream type(entry / "type");
  if (!type) return true;
  long kind = 0;
  return (type >> kind) && kind != 0;
}

bool IsSerialName(const fs::path& sysRoot, const std::string& name) {
  for (const char* prefix : kHotplugPrefixes)
    if (HasNumberAfter(name, prefix)) return true;
  return HasNumberAfter(name, "ttyS") && IsRealUart(sysRoot, name);
}

// ttyS2 before ttyS10: runs of digits compare as numbers, the rest as bytes.
bool NaturalLess(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const bool da = std::isdigit(static_cast<unsigned char>(a[i])) != 0;
    const bool db = std::isdigit(static_cast<unsigned char>(b[j])) != 0;
    if (da && db) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
      while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
      std::string_view na(a.data() + i, ei - i), nb(b.data() + j, ej - j);
      while (na.size() > 1 && na.front() == '0') na.remove_prefix(1);
      while (nb.size() > 1 && nb.front() == '0') nb.remove_prefix(1);
      if (na.size() != nb.size()) return na.size() < nb.size();
      if (na != nb) return na < nb;
      i = ei;
      j = ej;
    } else {
      if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
      ++i;
      ++j;
    }
  }
  return a.size() - i < b.size() - j || (a.size() - i == b.size() - j && a < b);
}

fs::path Resolved(const fs::path& path) {
  std::error_code ec;
  fs::path real = fs::canonical(path, ec);
  return ec ? fs::path() : real;
}

// Access as the user who runs the program; the device is not opened, since
// opening a tty raises DTR and RTS, which resets many boards (an Arduino's
// bootloader, for one). So a device another program holds is not told
// apart here: that shows only when it is opened.
void CheckAccess(SerialDevice& device) {
  if (::access(device.path.c_str(), R_OK | W_OK) == 0) {
    device.usable = true;
    return;
  }
  device.usable = false;
  device.failure = FailureFromErrno(errno);
}

std::size_t Width(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string Padded(const std::string& text, std::size_t width) {
  return text + std::string(width > Width(text) ? width - Width(text) : 0, ' ');
}

}  // namespace

std::vector<SerialDevice> ListSerialDevices(const SerialRoots& roots) {
  const fs::path dev(roots.dev);
  const fs::path sys(roots.sys);
  std::map<std::string, SerialDevice> found;  // by path
  std::error_code ec;
  for (fs::directory_iterator it(dev, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (IsSerialName(sys, name)) found[(dev / name).string()].path = (dev / name).string();
  }

  // Each by-id link goes to the device it resolves to. One that resolves to
  // a device of a name not known above (a vendor driver's own, such as
  // ttyXRUSB0) is a serial device too: udev makes these links only for them.
  std::map<fs::path, std::string> byReal;
  for (const auto& [path, device] : found) byReal[Resolved(path)] = path;
  const fs::path realDev = Resolved(dev);
  const fs::path byIdDir = dev / "serial" / "by-id";
  for (fs::directory_iterator it(byIdDir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path real = Resolved(it->path());
    if (real.empty()) continue;  // a link left behind by a device that went
    auto known = byReal.find(real);
    if (known == byReal.end()) {
      const fs::path relative = real.lexically_relative(realDev);
      if (relative.empty() || *relative.begin() == "..") continue;
      const std::string path = (dev / relative).string();
      found[path].path = path;
      known = byReal.emplace(real, path).first;
    }
    found[known->second].byId.push_back(it->path().string());
  }

  std::vector<SerialDevice> devices;
  for (auto& [path, device] : found) {
    std::sort(device.byId.begin(), device.byId.end(), NaturalLess);
    CheckAccess(device);
    devices.push_back(std::move(device));
  }
  std::sort(devices.begin(), devices.end(), [](const SerialDevice& a, const SerialDevice& b) {
    return NaturalLess(a.path, b.path);
  });
  return devices;
}

std::string DescribeSerialAccess(const SerialDevice& device) {
  return device.usable ? "" : WordSerialFailure(device.failure).why;
}

std::string FormatSerialDevices(const std::vector<SerialDevice>& devices) {
  if (devices.empty()) return std::string(texts::kPortsNone) + "\n";
  struct Row {
    std::string path, byId, access;
  };
  std::vector<Row> rows;
  std::vector<std::string> fixes;  // each once, in the order first met
  for (const SerialDevice& device : devices) {
    std::string byId;
    for (const std::string& name : device.byId) byId += (byId.empty() ? "" : ", ") + name;
    const SerialFailureWords words = WordSerialFailure(device.failure);
    rows.push_back({device.path, byId.empty() ? texts::kPortsNoById : byId,
                    device.usable ? texts::kPortsUsable : words.why});
    if (!device.usable && !words.fix.empty() &&
        std::find(fixes.begin(), fixes.end(), words.fix) == fixes.end())
      fixes.push_back(words.fix);
  }
  const Row header{texts::kPortsDevice, texts::kPortsById, texts::kPortsAccess};
  std::size_t pathWidth = Width(header.path), byIdWidth = Width(header.byId);
  for (const Row& row : rows) {
    pathWidth = std::max(pathWidth, Width(row.path));
    byIdWidth = std::max(byIdWidth, Width(row.byId));
  }
  std::string out;
  const auto line = [&](const Row& row) {
    out +=
        Padded(row.path, pathWidth) + "  " + Padded(row.byId, byIdWidth) + "  " + row.access + "\n";
  };
  line(header);
  for (const Row& row : rows) line(row);
  out += "\n";
  for (const std::string& fix : fixes) out += fix + "\n";
  out += std::string(texts::kPortsHint) + "\n";
  return out;
}

}  // namespace zmt
