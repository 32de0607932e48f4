// What a serial lock file says of its holder, whoever wrote it: Qt's three
// lines, the UUCP convention's padded number, and what is neither.
#include <gtest/gtest.h>

#include "link/serial_lock.h"

namespace zmt {
namespace {

struct LockCase {
  const char* name;
  const char* content;
  long long pid;  // 0: no holder can be read from it
  const char* host;
};

class LockFiles : public ::testing::TestWithParam<LockCase> {};

TEST_P(LockFiles, NameTheirHolderOrNone) {
  const LockCase& c = GetParam();
  const auto owner = ParseLockFile(c.content);
  if (c.pid == 0) {
    EXPECT_FALSE(owner.has_value());
    return;
  }
  ASSERT_TRUE(owner.has_value());
  EXPECT_EQ(owner->pid, c.pid);
  EXPECT_EQ(owner->host, c.host);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LockFiles,
    ::testing::Values(LockCase{"qt", "4242\nzmtteszt\nbench-pc\n3d12\n", 4242, "bench-pc"},
                      LockCase{"uucp", "      4242\n", 4242, ""},
                      LockCase{"crlf", "4242\r\nzmtctl\r\nbench-pc\r\n", 4242, "bench-pc"},
                      LockCase{"noNewline", "17", 17, ""}, LockCase{"empty", "", 0, ""},
                      LockCase{"zero", "0\n", 0, ""}, LockCase{"negative", "-5\n", 0, ""},
                      LockCase{"words", "locked by minicom\n", 0, ""},
                      LockCase{"beyond64Bits", "99999999999999999999999\n", 0, ""}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace zmt
