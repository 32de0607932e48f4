// The TCP port a text names, as the window's Port field and zmtctl take it.
#include "link/tcp_port_name.h"

#include <gtest/gtest.h>

#include "support/printed_name.h"

namespace zmt {
namespace {

struct Named {
  const char* text;
  int port;  // 0: names none
};

void PrintTo(const Named& row, std::ostream* os) { *os << "text " << row.text; }

class TcpPortNames : public ::testing::TestWithParam<Named> {};

TEST_P(TcpPortNames, AreReadAsNumbersOrServiceNames) {
  EXPECT_EQ(ResolveTcpPort(GetParam().text), GetParam().port) << GetParam().text;
}

// "telnet" holds with or without a services database on the machine.
INSTANTIATE_TEST_SUITE_P(Table, TcpPortNames,
                         ::testing::Values(Named{"23", 23}, Named{"2301", 2301},
                                           Named{"65535", 65535}, Named{"00023", 23},
                                           Named{"telnet", 23}, Named{"", 0}, Named{"0", 0},
                                           Named{"65536", 0}, Named{"123456", 0}, Named{"-23", 0},
                                           Named{" 23", 0}, Named{"23 ", 0},
                                           Named{"no-such-service", 0}),
                         test_support::PrintedName());

}  // namespace
}  // namespace zmt
