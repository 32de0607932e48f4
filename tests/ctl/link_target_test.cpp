// How a link is named on the command line and in a devices file.
#include "ctl/link_target.h"

#include <gtest/gtest.h>

#include "support/printed_name.h"

namespace zmt::ctl {
namespace {

// One row of the table: what is typed and the full name it must get.
struct Named {
  const char* text;
  const char* name;  // nullptr: refused
};

// GoogleTest finds this by argument lookup and prints the row's text instead of its bytes.
void PrintTo(const Named& row, std::ostream* os) { *os << row.text; }

class TcpTargets : public ::testing::TestWithParam<Named> {};

// The name is compared as a whole, so it shows the host, the brackets and the port that were read.
TEST_P(TcpTargets, ReadAsTheRecordsNameThem) {
  const auto target = ParseTcpTarget(GetParam().text);
  if (GetParam().name == nullptr) {
    EXPECT_TRUE(std::holds_alternative<LinkError>(target)) << GetParam().text;
  } else {
    ASSERT_TRUE(std::holds_alternative<LinkTarget>(target)) << std::get<LinkError>(target).message;
    EXPECT_EQ(std::get<LinkTarget>(target).Name(), GetParam().name);
  }
}

// Without a port the target gets 23, and a service name stays as typed. A bare "::1" is taken as
// an address, not as a host and port, and gets its brackets. Ports 0 and 65536 lie just outside
// the range; a missing host, an open bracket and empty text are refused too.
INSTANTIATE_TEST_SUITE_P(
    Table, TcpTargets,
    ::testing::Values(Named{"bench-7", "tcp:bench-7:23"},
                      Named{"10.0.0.5:2301", "tcp:10.0.0.5:2301"},
                      Named{"host:telnet", "tcp:host:telnet"},
                      Named{"[::1]:2301", "tcp:[::1]:2301"}, Named{"::1", "tcp:[::1]:23"},
                      Named{"[::1]", "tcp:[::1]:23"}, Named{"host:0", nullptr},
                      Named{"host:65536", nullptr}, Named{"host:no-such-service", nullptr},
                      Named{":2301", nullptr}, Named{"[::1", nullptr}, Named{"", nullptr}),
    test_support::PrintedName());

TEST(LinkTargets, SerialByPathOrByTheSettingsFilesComMap) {
  SerialDevices ports;
  // COM2 is the only port mapped, so COM5 below is refused for want of an entry.
  ports.Map(2, "/dev/ttyUSB0");
  const auto byCom = ParseSerialTarget("COM2", ports);
  ASSERT_TRUE(std::holds_alternative<LinkTarget>(byCom));
  EXPECT_EQ(std::get<LinkTarget>(byCom).serialPath, "/dev/ttyUSB0");
  EXPECT_EQ(std::get<LinkTarget>(byCom).comNumber, 2);
  const auto byPath = ParseLinkName("serial:/dev/serial/by-id/usb-FTDI-if00", ports);
  ASSERT_TRUE(std::holds_alternative<LinkTarget>(byPath));
  EXPECT_EQ(std::get<LinkTarget>(byPath).Name(), "serial:/dev/serial/by-id/usb-FTDI-if00");
  // "serial:" needs a full path, and a link name needs its kind in front. "tcp:host" is refused
  // here although ParseTcpTarget takes a bare host: a link name has to carry its port.
  for (const char* refused : {"COM5", "COM0", "ttyUSB0", "serial:ttyS0", "tcp:host", "udp:h:1"}) {
    // Names that begin with COM go to the serial parser, the rest to the parser of full link
    // names.
    EXPECT_TRUE(std::holds_alternative<LinkError>(std::string_view(refused).starts_with("COM")
                                                      ? ParseSerialTarget(refused, ports)
                                                      : ParseLinkName(refused, ports)))
        << refused;
  }
}

}  // namespace
}  // namespace zmt::ctl
