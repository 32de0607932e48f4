// From the command line, the settings file and the environment to the
// devices and the plan: what fills the gaps, and what is refused before any
// link opens.
#include "ctl/ctl_setup.h"

#include <gtest/gtest.h>

#include <map>

#include "protocol/service_frame.h"

namespace zmt::ctl {
namespace {

// Runs MakeSetup on inputs held wholly in memory: options, settings, access code, files and the
// machine's names. A test fills an Inputs, then passes it to Made when it expects a setup or to
// Refusal when it expects a usage error. Make is const and builds its SetupInputs afresh, so a
// test can change one field and call again to see which source wins. Tables cover the refusals and
// the naming of plans.
struct Inputs {
  CtlOptions options;
  SettingsDefaults defaults = [] {
    SettingsDefaults d;
    d.baud = "9600";  // a file always gives one: its list position, or the first
    return d;
  }();
  std::string environmentCode;  // empty: ZMT_ACCESS_CODE not set
  // Maps a path to its contents. A path left out reads as an error, so a test lists just the files
  // that are meant to exist.
  std::map<std::string, std::string> files;
  std::string hostName = "bench-pc";
  std::string loginName = "kovacs";

  std::variant<RunSetup, UsageError> Make() const {
    SetupInputs in;
    // The options pointer, the access code's c_str and the reader's captured this all point into
    // this object, which stays unchanged and alive throughout the MakeSetup call.
    in.options = &options;
    in.defaults = defaults;
    // std::getenv gives null for an unset variable, and the same form is passed on here.
    in.accessCodeEnvironment = environmentCode.empty() ? nullptr : environmentCode.c_str();
    in.hostName = hostName;
    in.loginName = loginName;
    // The size argument is ignored: a listed file is returned whole, whatever its length.
    in.readFile = [this](const std::string& path, std::size_t) {
      const auto file = files.find(path);
      if (file == files.end()) {
        // Both alternatives are std::string, so the type cannot tell them apart and the index
        // must: 0 is the contents, 1 the error message.
        return std::variant<std::string, std::string>(std::in_place_index<1>, path + ": nincs");
      }
      return std::variant<std::string, std::string>(std::in_place_index<0>, file->second);
    };
    return MakeSetup(in);
  }
};

// ADD_FAILURE does not end the test and, unlike the ASSERT macros, is allowed in a function that
// returns a value. After a refusal the caller therefore goes on with a default RunSetup.
RunSetup Made(const Inputs& in) {
  auto made = in.Make();
  if (auto* error = std::get_if<UsageError>(&made)) ADD_FAILURE() << error->message;
  return std::holds_alternative<RunSetup>(made) ? std::get<RunSetup>(std::move(made)) : RunSetup{};
}

// Accepted input must fail here and not just return an empty string, because a caller checking
// that a text is absent from the message would be satisfied by an empty one.
std::string Refusal(const Inputs& in) {
  const auto made = in.Make();
  if (!std::holds_alternative<UsageError>(made)) {
    ADD_FAILURE() << "accepted";
    return "";
  }
  return std::get<UsageError>(made).message;
}

TEST(CtlSetup, TheSettingsFileFillsWhatTheCommandLineLeavesOut) {
  Inputs in;
  in.defaults.ip = "10.0.0.5";
  in.defaults.port = "2301";
  // The dollar sign marks hexadecimal: $0A is the address 10 expected below.
  in.defaults.machineId = "$0A";
  in.defaults.baud = "19200";
  in.options.words = {"GP"};
  const RunSetup setup = Made(in);
  ASSERT_EQ(setup.devices.size(), 1u);
  EXPECT_EQ(setup.devices[0].link.Name(), "tcp:10.0.0.5:2301");
  EXPECT_EQ(setup.devices[0].address, 10);
  EXPECT_EQ(setup.devices[0].baud, "19200");
  // Neither the environment nor the settings gave a code, so the built-in one is used.
  EXPECT_EQ(setup.plan.accessCode, kDefaultAccessCode);

  // The settings stay filled in, so this shows the command line winning. The port is not borrowed
  // from them: bench-7 without a port gets 23, not the file's 2301.
  in.options.tcp = "bench-7";
  in.options.address = "7";
  const RunSetup given = Made(in);
  EXPECT_EQ(given.devices[0].link.Name(), "tcp:bench-7:23");
  EXPECT_EQ(given.devices[0].address, 7);
}

TEST(CtlSetup, TheAccessCodeComesFromTheEnvironmentFirstAndIsNeverEchoed) {
  Inputs in;
  in.options.tcp = "h";
  in.options.address = "1";
  in.defaults.accessCodeText = "00112233445566FF";
  // Sixteen hexadecimal digits make eight bytes, two digits to a byte.
  EXPECT_EQ(Made(in).plan.accessCode, (AccessCode{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0xFF}));
  // The settings' code is still there, so the result proves that the environment comes first.
  // Lower-case digits are accepted too.
  in.environmentCode = "a0a1a2a3a4a5a6a7";
  EXPECT_EQ(Made(in).plan.accessCode, (AccessCode{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7}));

  // The length is right at sixteen characters, but S, R and T are not hexadecimal digits. The
  // message must name the source of the code without quoting its value.
  in.environmentCode = "SECRET0123456789";
  std::string refused = Refusal(in);
  EXPECT_NE(refused.find("ZMT_ACCESS_CODE"), std::string::npos) << refused;
  EXPECT_EQ(refused.find("SECRET"), std::string::npos) << refused;

  // With the variable unset the settings' code is read again, and the refusal names that source
  // instead.
  in.environmentCode.clear();
  in.defaults.accessCodeText = "SECRET";
  refused = Refusal(in);
  EXPECT_NE(refused.find("ACCESSCODE"), std::string::npos) << refused;
  EXPECT_EQ(refused.find("SECRET"), std::string::npos) << refused;
}

struct Refused {
  // Becomes the last part of the test's name, so it must be unique in the table and a valid
  // GoogleTest name, without spaces or punctuation.
  const char* name;
  std::function<void(Inputs&)> arrange;
  const char* says;
};

class RefusedSetups : public ::testing::TestWithParam<Refused> {};

// Starts from a link, an address and a command, then lets the row spoil its part, so that the
// refusal can be traced to that change.
TEST_P(RefusedSetups, NameWhatIsWrong) {
  Inputs in;
  in.options.tcp = "h";
  in.options.address = "1";
  in.options.words = {"GP"};
  GetParam().arrange(in);
  const std::string refused = Refusal(in);
  EXPECT_NE(refused.find(GetParam().says), std::string::npos) << refused;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedSetups,
    ::testing::Values(
        Refused{"noLink", [](Inputs& in) { in.options.tcp.reset(); }, "--tcp"},
        // A first run with no settings file: the link is asked for first,
        // then the address by its option's name.
        Refused{"noLinkNoAddress",
                [](Inputs& in) {
                  in.options.tcp.reset();
                  in.options.address.reset();
                },
                "--tcp HOST[:PORT]"},
        Refused{"addressLeftOut", [](Inputs& in) { in.options.address.reset(); }, "--address"},
        Refused{"badAddress", [](Inputs& in) { in.options.address = "256"; }, "256"},
        Refused{"addressFromFile",
                [](Inputs& in) {
                  // The option has to go first, or it would win and the settings' machineId would
                  // not be read.
                  in.options.address.reset();
                  in.defaults.machineId = "gép";
                },
                "gép"},
        Refused{"baudNotInTheList", [](Inputs& in) { in.options.baud = "300"; }, "115200"},
        Refused{"badCommand",
                [](Inputs& in) {
                  in.options.words = {"GP", "XX"};
                },
                "XX"},
        Refused{"missingScript",
                [](Inputs& in) {
                  // A script takes the place of command words, so GP is removed. No file of this
                  // name is listed, and the reader's error, which holds the path, must reach the
                  // message.
                  in.options.words.clear();
                  in.options.script = "nincs.txt";
                },
                "nincs.txt"},
        Refused{"scriptError",
                [](Inputs& in) {
                  in.options.words.clear();
                  in.options.script = "s.txt";
                  // The fault is on the second line, after a plain GP, so the message must point
                  // to its own line and not to the script's start.
                  in.files["s.txt"] = "GP\nVDD expect 1..\n";
                },
                "2. sor"},
        Refused{"devicesFileError",
                [](Inputs& in) {
                  in.options.tcp.reset();
                  in.options.address.reset();
                  in.options.devices = "pad.csv";
                  in.files["pad.csv"] = "link,address,label\ntcp:h:1,300,x\n";
                },
                "pad.csv: 2. sor"},
        // Found after the parser, before any link opens.
        Refused{"oneDeviceOnTwoRows",
                [](Inputs& in) {
                  in.options.tcp.reset();
                  in.options.address.reset();
                  in.options.devices = "pad.csv";
                  in.files["pad.csv"] =
                      "link;address;label\ntcp:localhost:1;1;a\ntcp:127.0.0.1:1;2;b\n";
                },
                "pad.csv: 3. sor: ugyanazt az eszközt éri el, mint egy korábbi sor (2. sor: "}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(CtlSetup, AScriptBecomesStepsWithTheirLinesAndChecks) {
  Inputs in;
  in.options.tcp = "h";
  in.options.address = "1";
  in.options.script = "s.txt";
  in.files["s.txt"] = "# x\nVER expect 01.07\nwait 50\nPW +6\n";
  const RunSetup setup = Made(in);
  ASSERT_EQ(setup.plan.steps.size(), 3u);
  const RunStep& ver = setup.plan.steps[0];
  EXPECT_EQ(ver.line, 2);
  EXPECT_EQ(ver.wire, ":VER;");
  EXPECT_EQ(ver.expect, "01.07");
  ASSERT_TRUE(ver.mismatch);
  // The reply carries a leading V that the script leaves out: V01.07 meets the expected 01.07, and
  // V01.08 does not. A false result means that the reply matched.
  EXPECT_FALSE(ver.mismatch(std::string_view("V01.07")));
  EXPECT_TRUE(ver.mismatch(std::string_view("V01.08")));
  EXPECT_EQ(setup.plan.steps[1].waitMs, 50);
  // The script's +6 goes out as 2, so the wire text cannot be compared with the script's words
  // directly.
  EXPECT_EQ(setup.plan.steps[2].wire, ":PW2;");
  // A step without an expect clause holds no check, so code that runs the steps must test mismatch
  // before calling it.
  EXPECT_FALSE(setup.plan.steps[2].mismatch);
}

// Who ran it and where: the option, else the settings file's [STATION],
// else the machine's and the account's own names.
TEST(CtlSetup, StationAndOperatorComeFromTheOptionThenTheFileThenTheSystem) {
  Inputs in;
  in.options.tcp = "h";
  in.options.address = "1";
  in.options.words = {"VER"};
  RunSetup setup = Made(in);
  EXPECT_EQ(setup.stamp.station, "bench-pc");
  EXPECT_EQ(setup.stamp.operatorName, "kovacs");
  // Each source is added on top of the weaker one, which stays set, so the test proves precedence
  // and not merely fallback.
  in.defaults.stationName = "3. állomás";
  in.defaults.operatorName = "Szabó Éva";
  setup = Made(in);
  EXPECT_EQ(setup.stamp.station, "3. állomás");
  EXPECT_EQ(setup.stamp.operatorName, "Szabó Éva");
  in.options.station = "próbapad";
  in.options.operatorName = "Kiss Pál";
  setup = Made(in);
  EXPECT_EQ(setup.stamp.station, "próbapad");
  EXPECT_EQ(setup.stamp.operatorName, "Kiss Pál");
}

struct PlanNaming {
  const char* name;
  // Left unset for the row that runs command words; a lone dash stands for standard input.
  std::optional<std::string> script;
  std::vector<std::string> words;
  const char* planName;
  const char* planHash;
};

class PlanNames : public ::testing::TestWithParam<PlanNaming> {};

TEST_P(PlanNames, ComeFromTheFileOrTheCommandLineWithTheTextsHash) {
  Inputs in;
  in.options.tcp = "h";
  in.options.address = "1";
  in.options.script = GetParam().script;
  in.options.words = GetParam().words;
  // All three paths hold the same text, so their equal hashes show that the path and the plan's
  // name do not enter the hash.
  for (const char* path : {"bench/commissioning.zmt", "-", "noextension"}) in.files[path] = "VER\n";
  const RunSetup setup = Made(in);
  EXPECT_EQ(setup.plan.planName, GetParam().planName);
  EXPECT_EQ(setup.plan.planHash, GetParam().planHash);
}

constexpr const char* kVerHash = "c03a1577074527750ade57f45784e4d2a32e60360c856364bab1981643828cb3";
// bench/commissioning.zmt loses both its folder and its extension, while standard input and
// command words have no file name and get fixed Hungarian names.
INSTANTIATE_TEST_SUITE_P(
    Table, PlanNames,
    ::testing::Values(
        PlanNaming{"AFileByItsBaseName", "bench/commissioning.zmt", {}, "commissioning", kVerHash},
        PlanNaming{"AFileWithoutExtension", "noextension", {}, "noextension", kVerHash},
        PlanNaming{"StandardInput", "-", {}, "szabványos bemenet", kVerHash},
        PlanNaming{"CommandWords",
                   std::nullopt,
                   {"GP", "SDN", "-1"},
                   "parancssor",
                   "e546bd635669dd7bd8f03e5d9979922d9078373584a9327e39a9a0ebcc665117"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace zmt::ctl

namespace zmt::ctl {
namespace {

TEST(CtlSetup, APlansNameAndReconnectReachTheRunPlan) {
  Inputs in;
  in.options.tcp = "bench-7";
  in.options.address = "1";
  in.options.script = "terv.txt";
  // The plan and reconnect lines set properties of the whole run and add no step, so three lines
  // leave one step, identify. The quoted name also takes the place of the one the file's name
  // would give.
  in.files["terv.txt"] = "plan \"Végső ellenőrzés\"\nreconnect\nidentify\n";
  const RunSetup setup = Made(in);
  EXPECT_EQ(setup.plan.planName, "Végső ellenőrzés");
  EXPECT_TRUE(setup.plan.reconnect);
  ASSERT_EQ(setup.plan.steps.size(), 1u);
  EXPECT_EQ(setup.plan.steps[0].action, StepAction::Identify);
  EXPECT_EQ(setup.plan.steps[0].wire, ":GDN;");
}

}  // namespace
}  // namespace zmt::ctl
