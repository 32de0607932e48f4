// The stable name a lost serial link is opened again by, on a small /dev
// tree of its own: device nodes are plain files, by-id names links to them.
#include "link/serial_stable_name.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace zmt {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

TEST(StableSerialPath, PrefersTheByIdNameOfTheSameDevice) {
  TempDir dir;
  fs::create_directories(dir.Path("dev/serial/by-id"));
  for (const char* node : {"ttyUSB0", "ttyUSB1", "ttyACM0"})
    dir.Write(std::string("dev/") + node, "");
  const std::string byId = dir.Path("dev/serial/by-id");
  // Two names for one adapter (two interfaces of one chip): the first by name.
  fs::create_symlink("../../ttyUSB1", byId + "/usb-Maker_B-if01");
  fs::create_symlink("../../ttyUSB1", byId + "/usb-Maker_B-if00");
  fs::create_symlink(dir.Path("dev/ttyACM0"), byId + "/usb-Maker_A-if00");
  fs::create_symlink("../../ttyUSB9", byId + "/usb-Gone-if00");  // dangling
  fs::create_symlink("ttyUSB1", dir.Path("dev/modem"));

  struct Case {
    std::string given;
    std::string expected;
  };
  const Case cases[] = {
      {dir.Path("dev/ttyUSB1"), byId + "/usb-Maker_B-if00"},
      {dir.Path("dev/modem"), byId + "/usb-Maker_B-if00"},  // another alias of it
      {dir.Path("dev/ttyACM0"), byId + "/usb-Maker_A-if00"},
      {byId + "/usb-Maker_B-if01", byId + "/usb-Maker_B-if01"},  // stable already
      {dir.Path("dev/ttyUSB0"), dir.Path("dev/ttyUSB0")},        // no by-id name
      {dir.Path("dev/ttyUSB9"), dir.Path("dev/ttyUSB9")},        // not there now
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StableSerialPath(c.given, byId), c.expected) << c.given;
  }
  // A machine without by-id names (no udev, or no adapter ever plugged in).
  EXPECT_EQ(StableSerialPath(dir.Path("dev/ttyUSB1"), dir.Path("dev/nothing")),
            dir.Path("dev/ttyUSB1"));
}

}  // namespace
}  // namespace zmt
