// zmtctl's command line: what it accepts, and what it refuses before any
// link opens.
#include "ctl/ctl_options.h"

#include <gtest/gtest.h>

#include "support/printed_name.h"

namespace zmt::ctl {
namespace {

// Hands argument lists to ParseCtlOptions and checks which alternative of the returned variant
// comes back: options, a usage error, help or version. Accepted lists go through Parsed, which
// records a usage error as a test failure and falls back to default options, so the later
// expectations still run instead of std::get throwing. Refused lists form a table in which a row
// pairs the arguments with text its message must contain.
CtlOptions Parsed(const std::vector<std::string>& args) {
  const ParsedOptions parsed = ParseCtlOptions(args);
  if (const auto* error = std::get_if<UsageError>(&parsed)) ADD_FAILURE() << error->message;
  return std::holds_alternative<CtlOptions>(parsed) ? std::get<CtlOptions>(parsed) : CtlOptions{};
}

TEST(CtlOptions, TakesValuesInEitherGnuFormAndKeepsCommandWordsInOrder) {
  // --address=7 holds its value after the equals sign, --tcp takes the next word and -j4 has it
  // attached. --stay and --reconnect come after GP and SDN, so a command word does not end the
  // options.
  const CtlOptions o =
      Parsed({"--tcp", "host:2301", "--address=7", "-j4", "--answer-timeout", "500", "--json", "GP",
              "SDN", "-1", "--stay", "--reconnect", "--", "--x"});
  EXPECT_EQ(o.tcp, "host:2301");
  EXPECT_EQ(o.address, "7");
  EXPECT_EQ(o.jobs, 4);
  EXPECT_EQ(o.answerTimeoutMs, 500);
  EXPECT_EQ(o.form, RecordForm::Json);
  EXPECT_TRUE(o.stay);
  EXPECT_TRUE(o.reconnect);
  // Shows that the true above comes from the switch and not from the default.
  EXPECT_FALSE(Parsed({"GP"}).reconnect);
  // "-1" is SDN's parameter, and after "--" every word is a command word.
  EXPECT_EQ(o.words, (std::vector<std::string>{"GP", "SDN", "-1", "--x"}));
  EXPECT_EQ(Parsed({"-j", "200", "PW", "-10"}).jobs, 200);
}

TEST(CtlOptions, TakesTheReportAndWhoRunsIt) {
  const CtlOptions o =
      Parsed({"--junit", "out/report.xml", "--station=3. állomás", "--operator", "Kiss Pál", "GP"});
  EXPECT_EQ(o.junit, "out/report.xml");
  EXPECT_EQ(o.station, "3. állomás");
  EXPECT_EQ(o.operatorName, "Kiss Pál");
  EXPECT_EQ(o.words, std::vector<std::string>{"GP"});
}

TEST(CtlOptions, HelpAndVersionWinWhereverTheyStand) {
  EXPECT_TRUE(std::holds_alternative<ShowHelp>(ParseCtlOptions({"--tcp", "x", "--help"})));
  EXPECT_TRUE(std::holds_alternative<ShowVersion>(ParseCtlOptions({"--version"})));
}

struct Refused {
  std::vector<std::string> args;
  // A fragment of the message, so the wording around it may change freely.
  const char* says;
};

// GoogleTest finds this by argument-dependent lookup and shows the arguments when a row fails;
// without it the row would print as raw bytes.
void PrintTo(const Refused& row, std::ostream* os) {
  for (const std::string& arg : row.args) *os << arg << ' ';
}

class RefusedOptions : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedOptions, AreUsageErrorsThatNameTheProblem) {
  const ParsedOptions parsed = ParseCtlOptions(GetParam().args);
  ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
  EXPECT_NE(std::get<UsageError>(parsed).message.find(GetParam().says), std::string::npos)
      << std::get<UsageError>(parsed).message;
}

// The range rows sit one step outside: 0 for 1..1000000 and 1..1024, and 86400001 for 0..86400000.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedOptions,
    ::testing::Values(Refused{{"--frobnicate"}, "--frobnicate"}, Refused{{"--tcp"}, "--tcp"},
                      Refused{{"--json=yes"}, "--json"}, Refused{{"--repeat", "0"}, "1..1000000"},
                      Refused{{"--repeat", "$10"}, "--repeat"},
                      Refused{{"--every", "86400001"}, "0..86400000"},
                      Refused{{"-j", "0"}, "1..1024"},
                      Refused{{"--answer-timeout", "-5"}, "--answer-timeout"},
                      Refused{{"--tcp", "a", "--tcp", "b"}, "kétszer"},
                      Refused{{"--tcp", "a", "--serial", "/dev/ttyS0"}, "csak egy"},
                      Refused{{"--devices", "d.csv", "--address", "7"}, "--devices"},
                      Refused{{"--script", "s.txt", "GP"}, "--script"}),
    test_support::PrintedName());

}  // namespace
}  // namespace zmt::ctl
