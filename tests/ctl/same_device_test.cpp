// Two rows of a devices file that reach one device under two names: real
// pseudo-terminals, links, FIFOs and files for serial paths, a table of
// spellings for TCP peers.
#include "ctl/same_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/printed_name.h"
#include "support/temp_dir.h"

namespace zmt::ctl {
namespace {

// The devices of a file with these links, one a row from line 2.
std::vector<DeviceEntry> Devices(const std::vector<std::string>& links,
                                 const SerialDevices& ports = SerialDevices()) {
  // Each row has address 1 and an empty label, so the link is what tells the rows apart.
  std::string text = "link,address,label\n";
  for (const std::string& link : links) text += link + ",1,\n";
  const auto parsed = ParseDevicesFile(text, ports);
  if (const auto* error = std::get_if<DevicesFileError>(&parsed)) {
    ADD_FAILURE() << error->message;
    // The empty list makes the size check in `ExpectOneDevice` stop the test there.
    return {};
  }
  return std::get<std::vector<DeviceEntry>>(parsed);
}

// Two links: whether they are told as one device, at the second's line,
// naming the first's line and both links.
void ExpectOneDevice(const std::string& first, const std::string& second, bool same,
                     const SerialDevices& ports = SerialDevices()) {
  const auto devices = Devices({"tcp:other:9", first, second}, ports);
  ASSERT_EQ(devices.size(), 3u);
  const auto found = FindOneDeviceTwice(devices);
  // Stops on a mismatch either way, printing the message if a pair was found unexpectedly. Past
  // this line, no value means that none was expected.
  ASSERT_EQ(found.has_value(), same) << (found ? found->message : "");
  if (!found) return;
  EXPECT_EQ(found->line, 4);
  const std::string said = DescribeDevicesFileError(*found);
  EXPECT_TRUE(said.starts_with("4. sor: ugyanazt az eszközt éri el")) << said;
  EXPECT_NE(said.find("(3. sor: " + devices[1].link.Name() +
                      "; ez a sor: " + devices[2].link.Name() + ")"),
            std::string::npos)
      << said;
}

struct Spellings {
  const char* first;
  const char* second;
  bool same;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// `Spellings`. Without it a failing row would be printed as raw bytes.
void PrintTo(const Spellings& row, std::ostream* os) {
  *os << row.first << ' ' << row.second << ' ' << (row.same ? "same" : "apart");
}

class TcpSpellings : public ::testing::TestWithParam<Spellings> {};

TEST_P(TcpSpellings, OnePeerWrittenTwoWaysIsOneDevice) {
  ExpectOneDevice(GetParam().first, GetParam().second, GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TcpSpellings,
    ::testing::Values(Spellings{"tcp:Bench-7:2301", "tcp:bench-7:2301", true},
                      Spellings{"tcp:bench-7.:2301", "tcp:BENCH-7:2301", true},
                      Spellings{"tcp:localhost:2301", "tcp:127.0.0.1:2301", true},
                      Spellings{"tcp:LocalHost.:2301", "tcp:[::1]:2301", true},
                      Spellings{"tcp:127.0.0.1:2301", "tcp:[0:0:0:0:0:0:0:1]:2301", true},
                      Spellings{"tcp:[::ffff:10.0.0.5]:23", "tcp:10.0.0.5:23", true},
                      Spellings{"tcp:[2001:DB8::1]:23", "tcp:[2001:db8:0:0:0:0:0:1]:23", true},
                      Spellings{"tcp:10.0.0.5:23", "tcp:10.0.0.5:telnet", true},
                      Spellings{"tcp:localhost:2301", "tcp:localhost:2302", false},
                      Spellings{"tcp:127.0.0.1:2301", "tcp:127.0.0.2:2301", false},
                      Spellings{"tcp:10.0.0.5:23", "tcp:10.0.0.50:23", false},
                      Spellings{"tcp:[2001:db8::1]:23", "tcp:[2001:db8::10]:23", false},
                      Spellings{"tcp:bench-7:23", "tcp:bench-8:23", false},
                      // Two names of one address are not looked up.
                      Spellings{"tcp:bench-7:23", "tcp:bench-7.example:23", false}),
    test_support::PrintedName());

// Holds two pseudo-terminals open for each test, so there are two distinct terminal devices to
// point links at. The masters stay open until `TearDown` because a slave's path lasts only as long
// as its master.
class SerialAliases : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int& master : masters_) {
      // `O_NOCTTY` keeps the terminal from becoming the controlling terminal of the test process.
      master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
      ASSERT_GE(master, 0);
      ASSERT_EQ(::grantpt(master), 0);
      ASSERT_EQ(::unlockpt(master), 0);
    }
  }
  void TearDown() override {
    // If `SetUp` stopped early, a master may still be -1; closing that merely returns an error.
    for (const int master : masters_) ::close(master);
  }
  // `ptsname` returns a static buffer that the next call may overwrite, so the name is copied into
  // a string at once.
  std::string Terminal(int which) const { return ::ptsname(masters_[which]); }
  // The target need not exist, which the dangling link relies on. A name can be used once per
  // test, since creating a link over an existing path throws.
  std::string Link(const std::string& name, const std::string& to) const {
    std::filesystem::create_symlink(to, dir_.Path(name));
    return dir_.Path(name);
  }

  test_support::TempDir dir_;
  int masters_[2] = {-1, -1};
};

// The second check goes through a chain: "again" leads to the first link, which leads to terminal
// 0. The third shows that a link does not match the other terminal.
TEST_F(SerialAliases, ALinkAndTheTerminalItNamesAreOneDevice) {
  const std::string byId = Link("usb-FTDI_FT232R_A1-if00-port0", Terminal(0));
  ExpectOneDevice("serial:" + byId, "serial:" + Terminal(0), true);
  ExpectOneDevice("serial:" + Terminal(0), "serial:" + Link("again", byId), true);
  ExpectOneDevice("serial:" + byId, "serial:" + Terminal(1), false);
}

// Two steps are resolved here: COM2 to the link through the mapping, then the link to terminal 1.
// The same mapping against terminal 0 must not match.
TEST_F(SerialAliases, AComNumberMappedToALinkIsTheDeviceOfTheLink) {
  SerialDevices ports;
  ports.Map(2, Link("by-id", Terminal(1)));
  ExpectOneDevice("serial:" + Terminal(1), "serial:COM2", true, ports);
  ExpectOneDevice("serial:" + Terminal(0), "serial:COM2", false, ports);
}

// Neither object is a terminal, yet a link to it is still matched with it. The FIFO and the plain
// file are two objects and stay apart.
TEST_F(SerialAliases, AFifoOrAFileIsKnownByWhatItIs) {
  ASSERT_EQ(::mkfifo(dir_.Path("fifo").c_str(), 0600), 0);
  ExpectOneDevice("serial:" + dir_.Path("fifo"), "serial:" + Link("to-fifo", dir_.Path("fifo")),
                  true);
  const std::string file = dir_.Write("file", "");
  ExpectOneDevice("serial:" + Link("to-file", file), "serial:" + file, true);
  ExpectOneDevice("serial:" + file, "serial:" + dir_.Path("fifo"), false);
}

// Neither path exists in the fresh directory, so there is no object to compare and only the
// spelling is left. That is why the dangling link and its own target count as two devices.
TEST_F(SerialAliases, PathsThatNameNothingDifferByTheirSpelling) {
  ExpectOneDevice("serial:" + dir_.Path("ttyUSB7"), "serial:" + dir_.Path("ttyUSB8"), false);
  // A link to nothing may be a device that is not plugged in yet.
  ExpectOneDevice("serial:" + Link("dangling", dir_.Path("ttyUSB7")),
                  "serial:" + dir_.Path("ttyUSB7"), false);
}

}  // namespace
}  // namespace zmt::ctl
