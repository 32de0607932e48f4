// The serial device list on small /dev and /sys trees of its own, and its
// access verdict against real pseudo-terminals. Run as root and as an
// ordinary user: only the latter is ever refused.
#include "link/serial_inventory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/texts.h"
#include "support/temp_dir.h"

namespace zmt {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// A fake machine: device nodes are plain files (or links to real ones), the
// /sys entries only what the inventory reads.
class FakeMachine {
 public:
  FakeMachine() {
    fs::create_directories(dir_.Path("dev/serial/by-id"));
    fs::create_directories(dir_.Path("sys/devices/serial8250"));
    fs::create_directories(dir_.Path("sys/devices/pnp0/00:01"));
  }
  SerialRoots Roots() const { return {dir_.Path("dev"), dir_.Path("sys")}; }
  std::string Dev(const std::string& name) const { return dir_.Path("dev/" + name); }

  void Node(const std::string& name) const { dir_.Write("dev/" + name, ""); }
  void NodeLinkedTo(const std::string& name, const std::string& target) const {
    fs::create_symlink(target, Dev(name));
  }
  // The /sys entry of a ttyS: `device` a link to where the port was found
  // ("" for none), `type` the serial core's port type ("" for no file).
  void Sys(const std::string& name, const std::string& device, const std::string& type) const {
    const std::string entry = "sys/class/tty/" + name;
    fs::create_directories(dir_.Path(entry));
    if (!device.empty())
      fs::create_symlink(dir_.Path("sys/devices/" + device), dir_.Path(entry + "/device"));
    if (!type.empty()) dir_.Write(entry + "/type", type + "\n");
  }
  // As udev makes them: relative links two folders up.
  void ById(const std::string& name, const std::string& target) const {
    fs::create_symlink(target, Dev("serial/by-id/" + name));
  }

 private:
  TempDir dir_;
};

std::vector<std::string> Paths(const std::vector<SerialDevice>& devices) {
  std::vector<std::string> paths;
  for (const SerialDevice& d : devices) paths.push_back(d.path);
  return paths;
}

TEST(SerialInventory, ListsTheSerialDevicesThatAreThereInNameOrder) {
  FakeMachine m;
  for (const char* name : {"ttyUSB10", "ttyUSB2", "ttyACM0", "ttyAMA0", "rfcomm1", "tty0", "tty63",
                           "console", "ptmx", "ttyUSB", "ttyUSBx", "ttyprintk"})
    m.Node(name);
  // The machine's ttyS nodes, most with no UART behind them.
  for (int i = 0; i < 6; ++i) m.Node("ttyS" + std::to_string(i));
  m.Sys("ttyS0", "pnp0/00:01", "4");        // a 16550A found on the pnp bus
  m.Sys("ttyS1", "serial8250", "0");        // a spare port of the 8250 driver
  m.Sys("ttyS2", "pnp0/00:01", "");         // not the serial core's driver: the link says it
  m.Sys("ttyS3", "", "4");                  // no device behind it
  m.Sys("ttyS4", "serial8250", "garbage");  // unreadable type: no UART known
  // ttyS5: no /sys entry at all

  EXPECT_EQ(Paths(ListSerialDevices(m.Roots())),
            (std::vector<std::string>{m.Dev("rfcomm1"), m.Dev("ttyACM0"), m.Dev("ttyAMA0"),
                                      m.Dev("ttyS0"), m.Dev("ttyS2"), m.Dev("ttyUSB2"),
                                      m.Dev("ttyUSB10")}));
}

TEST(SerialInventory, GivesEachDeviceTheStableNamesThatResolveToIt) {
  FakeMachine m;
  m.Node("ttyUSB0");
  m.Node("ttyACM0");
  m.Node("ttyXRUSB0");  // a vendor driver's own name, known only by its link
  m.ById("usb-FTDI_FT232R_B-if00-port0", "../../ttyUSB0");
  m.ById("usb-FTDI_FT232R_A-if00-port0", "../../ttyUSB0");
  m.ById("usb-Arduino_Uno_1234-if00", "../../ttyACM0");
  m.ById("usb-Exar_XR21V1410-if00", "../../ttyXRUSB0");
  m.ById("usb-gone-if00", "../../ttyUSB7");        // left behind by an unplugged one
  m.ById("usb-outside-if00", "../../../outside");  // resolves outside the dev root
  std::ofstream(m.Dev("../outside")) << "";

  const std::vector<SerialDevice> devices = ListSerialDevices(m.Roots());
  ASSERT_EQ(Paths(devices),
            (std::vector<std::string>{m.Dev("ttyACM0"), m.Dev("ttyUSB0"), m.Dev("ttyXRUSB0")}));
  const std::string byId = m.Dev("serial/by-id/");
  EXPECT_EQ(devices[0].byId, std::vector<std::string>{byId + "usb-Arduino_Uno_1234-if00"});
  EXPECT_EQ(devices[1].byId, (std::vector<std::string>{byId + "usb-FTDI_FT232R_A-if00-port0",
                                                       byId + "usb-FTDI_FT232R_B-if00-port0"}));
  EXPECT_EQ(devices[2].byId, std::vector<std::string>{byId + "usb-Exar_XR21V1410-if00"});
}

TEST(SerialInventory, NoDevFolderIsNoDevices) {
  EXPECT_TRUE(ListSerialDevices({"/nonexistent/dev", "/nonexistent/sys"}).empty());
}

// A real terminal device behind a device name: the verdict must be what
// opening it for reading and writing says, whoever runs the test.
struct Mode {
  const char* name;
  mode_t mode;
};
void PrintTo(const Mode& m, std::ostream* os) { *os << m.name; }

class SerialAccess : public ::testing::TestWithParam<Mode> {};

TEST_P(SerialAccess, AgreesWithOpening) {
  int master = -1, slave = -1;
  char name[128] = {};
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  ASSERT_EQ(::chmod(name, GetParam().mode), 0);
  FakeMachine m;
  m.NodeLinkedTo("ttyUSB0", name);

  const std::vector<SerialDevice> devices = ListSerialDevices(m.Roots());
  const int fd = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
  const bool opens = fd >= 0;
  if (fd >= 0) ::close(fd);
  ::close(slave);
  ::close(master);

  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].usable, opens);
  if (opens) {
    EXPECT_EQ(DescribeSerialAccess(devices[0]), "");
  } else {
    EXPECT_EQ(devices[0].failure.kind, FailureKind::PermissionDenied);
    EXPECT_EQ(DescribeSerialAccess(devices[0]), texts::kSerialPermission);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, SerialAccess,
                         ::testing::Values(Mode{"readWrite", 0600}, Mode{"readOnly", 0400},
                                           Mode{"writeOnly", 0200}, Mode{"none", 0000}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(SerialAccess, ADeviceThatWentIsNotFound) {
  FakeMachine m;
  m.NodeLinkedTo("ttyUSB0", m.Dev("nothing-here"));
  const std::vector<SerialDevice> devices = ListSerialDevices(m.Roots());
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_FALSE(devices[0].usable);
  EXPECT_EQ(DescribeSerialAccess(devices[0]), texts::kSerialNotFound);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Characters, not bytes, before `part` in `line`.
std::size_t Column(const std::string& line, const std::string& part) {
  const std::size_t at = line.find(part);
  if (at == std::string::npos) return std::string::npos;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < at; ++i) characters += (line[i] & 0xC0) != 0x80;
  return characters;
}

TEST(SerialListText, IsAColumnPerFieldAndEachFixOnce) {
  const Failure denied{FailureKind::PermissionDenied, "Permission denied"};
  const std::vector<SerialDevice> devices = {
      {"/dev/ttyS0", {}, true, {}},
      {"/dev/ttyUSB0",
       {"/dev/serial/by-id/usb-FTDI_A-if00-port0", "/dev/serial/by-id/usb-FTDI_B-if00-port0"},
       false,
       denied},
      {"/dev/ttyUSB1", {"/dev/serial/by-id/usb-x"}, false, denied},
  };
  const std::string text = FormatSerialDevices(devices);
  const std::vector<std::string> lines = Lines(text);
  ASSERT_GE(lines.size(), 4u);
  // Columns line up under the header, counted in characters: "Eszköz" and
  // "Állandó név" are longer in bytes than on the screen.
  const std::size_t byIdColumn = Column(lines[0], texts::kPortsById);
  const std::size_t accessColumn = Column(lines[0], texts::kPortsAccess);
  EXPECT_EQ(Column(lines[0], texts::kPortsDevice), 0u);
  EXPECT_EQ(Column(lines[1], "/dev/ttyS0"), 0u);
  EXPECT_EQ(Column(lines[1], texts::kPortsNoById), byIdColumn);
  EXPECT_EQ(Column(lines[1], texts::kPortsUsable), accessColumn);
  EXPECT_EQ(Column(lines[2],
                   "/dev/serial/by-id/usb-FTDI_A-if00-port0, "
                   "/dev/serial/by-id/usb-FTDI_B-if00-port0"),
            byIdColumn);
  EXPECT_EQ(Column(lines[2], texts::kSerialPermission), accessColumn);
  EXPECT_EQ(Column(lines[3], texts::kSerialPermission), accessColumn);
  // The dialout advice once for two refused devices, and how to name one.
  std::size_t fixes = 0;
  for (std::size_t at = 0; (at = text.find(texts::kSerialPermissionFix, at)) != std::string::npos;
       ++at)
    ++fixes;
  EXPECT_EQ(fixes, 1u);
  EXPECT_NE(text.find(texts::kPortsHint), std::string::npos);
}

TEST(SerialListText, NoDeviceIsOneLineThatSaysWhatToCheck) {
  const std::vector<std::string> lines = Lines(FormatSerialDevices({}));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("dmesg"), std::string::npos);
}

}  // namespace
}  // namespace zmt
