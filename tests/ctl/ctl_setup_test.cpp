// What zmtctl tells an operator who left something out, before any link
// opens.
#include "ctl/ctl_setup.h"

#include <gtest/gtest.h>

namespace zmt::ctl {
namespace {

struct Missing {
  const char* name;
  std::vector<std::string> args;
  const char* says;
};

void PrintTo(const Missing& c, std::ostream* os) { *os << c.name; }

class LeftOut : public ::testing::TestWithParam<Missing> {};

// A first run with no settings file: nothing names a link or an address.
TEST_P(LeftOut, IsNamedForWhatItIs) {
  const ParsedOptions parsed = ParseCtlOptions(GetParam().args);
  ASSERT_TRUE(std::holds_alternative<CtlOptions>(parsed));
  SetupInputs in;
  in.options = &std::get<CtlOptions>(parsed);
  in.defaults.baud = "9600";
  const auto made = MakeSetup(in);
  ASSERT_TRUE(std::holds_alternative<UsageError>(made));
  EXPECT_NE(std::get<UsageError>(made).message.find(GetParam().says), std::string::npos)
      << std::get<UsageError>(made).message;
}

INSTANTIATE_TEST_SUITE_P(Table, LeftOut,
                         ::testing::Values(Missing{"link", {"GP"}, "--tcp HOST[:PORT]"},
                                           Missing{
                                               "address", {"--tcp", "h:2301", "GP"}, "--address"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zmt::ctl
