/*
 * Checks the command-line parser on argument lists, with no program started. Each list goes
 * through ParseOptions, whose result can hold Options or an OptionError, so the tests ask which
 * one it is before they read it. They cover the defaults, accepted spellings, refused input, the
 * limits for several devices, and agreement between the help text and the parser.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <set>

namespace zmtsim {
namespace {

TEST(Options, DefaultsReachTheConsolesDesignValues) {
  const auto parsed = ParseOptions({});
  ASSERT_TRUE(std::holds_alternative<Options>(parsed));
  const Options& o = std::get<Options>(parsed);
  EXPECT_EQ(o.bind, "127.0.0.1");
  EXPECT_EQ(o.port, 23);
  EXPECT_EQ(o.device.address, 0);
  EXPECT_EQ(o.accessCode, std::string("\x5A\x13\xB7\x2C\x91\x6E\xD4\x38", 8));
  EXPECT_TRUE(o.tcp && o.pty);
}

TEST(Options, ReadsValuesInBothSpellings) {
  // Mixes --name=value with a value in the next argument, and puts flags without a value between
  // them, so a flag that took its neighbour as a value would upset the fields after it. $10 is
  // hexadecimal and gives 16; the access code is 16 hexadecimal digits for 8 bytes.
  const auto parsed = ParseOptions({"--port=2323",
                                    "--address",
                                    "$10",
                                    "--access-code",
                                    "0123456789abcdef",
                                    "--delay",
                                    "7000",
                                    "--pieces",
                                    "--flood=5",
                                    "--no-line-end",
                                    "3",
                                    "--negotiate",
                                    "--leave-after",
                                    "4",
                                    "--leave-after-ms=2000",
                                    "--close-after",
                                    "6",
                                    "--no-pty",
                                    "--bind",
                                    "0.0.0.0",
                                    "--piece-gap=1"});
  ASSERT_TRUE(std::holds_alternative<Options>(parsed));
  const Options& o = std::get<Options>(parsed);
  EXPECT_EQ(o.port, 2323);
  EXPECT_EQ(o.device.address, 16);
  EXPECT_EQ(o.accessCode, std::string("\x01\x23\x45\x67\x89\xAB\xCD\xEF", 8));
  EXPECT_EQ(o.delayMs, 7000);
  EXPECT_TRUE(o.pieces);
  EXPECT_EQ(o.pieceGapMs, 1);
  EXPECT_EQ(o.device.faults.floodLines, 5);
  EXPECT_EQ(o.device.faults.noLineEndAt, 3);
  EXPECT_TRUE(o.negotiate);
  EXPECT_EQ(o.device.faults.leaveAfterCommands, 4);
  EXPECT_EQ(o.device.faults.leaveAfterMs, 2000);
  EXPECT_EQ(o.closeAfterCommands, 6);
  EXPECT_FALSE(o.pty);
  EXPECT_EQ(o.bind, "0.0.0.0");
}

TEST(Options, RefusesWhatItCannotUse) {
  // Several rows sit just past a limit. With 2 devices on port 65535 the second would need 65536,
  // and 256 from 65281 end at 65281 + 255 = 65536. Three identifiers from FFFFFFFE pass 32 bits at
  // the third. Address 2 with 3 devices is tried in both orders, so the check cannot depend on
  // which option comes first.
  const std::vector<std::vector<std::string>> refused = {
      {"--port", "65536"},
      {"--port"},
      {"--address", "256"},
      {"--address", "-1"},
      {"--access-code", "5A13"},
      {"--access-code", "5A13B72C916ED43G"},
      {"--access-code", "5A13B72C916ED4-8"},
      {"--flood", "0"},
      {"--delay", "x"},
      {"--pieces=1"},
      {"--bogus"},
      {"--no-tcp", "--no-pty"},
      {"--bind="},
      {"--devices", "0"},
      {"--devices", "257"},
      {"--devices", "2", "--port", "65535"},
      {"--devices", "256", "--port", "65281"},
      {"--devices", "3", "--address", "2"},
      {"--address", "2", "--devices", "3"},
      {"--devices", "2", "--no-tcp"},
      {"--identifier", "123456789"},
      {"--identifier", "-1"},
      {"--identifier", "$12"},
      {"--identifier", " 12"},
      {"--identifier="},
      {"--devices", "3", "--identifier", "FFFFFFFE"},
  };
  for (const auto& args : refused) {
    EXPECT_TRUE(std::holds_alternative<OptionError>(ParseOptions(args))) << args[0];
  }
}

TEST(Options, ABenchIsTcpOnlyAndOneDeviceIsAsBefore) {
  struct Case {
    std::vector<std::string> args;
    int devices;
    int port;
    int address;
    bool pty;
    // Rows that leave this out expect the default identifier.
    std::uint32_t identifier = 0x00C0FFEE;
  };
  // The accepted side of the same limits: 65534 + 1 and 65280 + 255 both give 65535, and FFFFFFFE
  // + 1 gives FFFFFFFF. With more than one device the serial side is off even where --no-pty is
  // not given.
  const std::vector<Case> cases = {
      {{"--devices", "1", "--address", "7"}, 1, 23, 7, true},
      {{"--devices=3"}, 3, 23, 0, false},
      {{"--devices", "3", "--port", "0", "--no-pty"}, 3, 0, 0, false},
      {{"--devices", "2", "--port", "65534"}, 2, 65534, 0, false},
      {{"--port", "65280", "--devices", "256"}, 256, 65280, 0, false},
      {{"--devices", "2", "--identifier", "fffffffe"}, 2, 23, 0, false, 0xFFFFFFFE},
      {{"--identifier=0", "--devices", "256"}, 256, 23, 0, false, 0},
  };
  for (const Case& c : cases) {
    const auto parsed = ParseOptions(c.args);
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << c.args[0] << " " << c.args[1];
    const Options& o = std::get<Options>(parsed);
    EXPECT_EQ(o.devices, c.devices);
    EXPECT_EQ(o.port, c.port);
    EXPECT_EQ(o.device.address, c.address);
    EXPECT_EQ(o.pty, c.pty);
    EXPECT_EQ(o.device.identifier, c.identifier);
    EXPECT_TRUE(o.tcp);
  }
}

TEST(Options, HelpNamesEveryOptionAndOnlyRealOnes) {
  // Every "--name" the help shows is one the parser knows, and the help
  // shows at least the options this program is documented to have.
  const std::string help = HelpText();
  std::set<std::string> named;
  // A name is "--" and the lower-case letters and dashes after it.
  for (std::size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at)) {
    std::size_t end = at + 2;
    while (end < help.size() && ((help[end] >= 'a' && help[end] <= 'z') || help[end] == '-')) ++end;
    if (end == at + 2) {
      // A bare -- names nothing; without this step find would return the same position for ever.
      ++at;
      continue;
    }
    named.insert(help.substr(at, end - at));
    at = end;
  }
  for (const std::string& name : named) {
    // The 1 serves options that need a value. Other errors are accepted, for example a flag
    // refusing a value or 1 being too short for an access code; only the unknown-option message
    // shows that the parser lacks the name.
    const auto parsed = ParseOptions({name, "1"});
    if (const auto* error = std::get_if<OptionError>(&parsed)) {
      EXPECT_EQ(error->message.find("unknown option '" + name + "'"), std::string::npos) << name;
    }
  }
  for (const char* expected :
       {"--bind", "--port", "--address", "--access-code", "--delay", "--pieces", "--flood",
        "--no-line-end", "--negotiate", "--leave-after", "--leave-after-ms", "--close-after",
        "--help", "--no-tcp", "--no-pty", "--piece-gap", "--devices", "--refuse", "--identifier"}) {
    EXPECT_TRUE(named.count(expected)) << expected;
  }
}

}  // namespace
}  // namespace zmtsim
