// The command line before the window: what each argument list asks for.
// The program's answers on a real closed or full standard output are in
// tests/start_up/command_line_test.sh.
#include "console/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace zmt {
namespace {

using Kind = CommandLineRequest::Kind;

TEST(CommandLine, QtOptionsPassAndTheFirstArgumentThatEndsTheProgramDecides) {
  struct Case {
    std::vector<const char*> args;
    Kind kind;
    const char* unknown;
  } cases[] = {
      {{}, Kind::Run, ""},
      {{"--version"}, Kind::Version, ""},
      {{"-h"}, Kind::Help, ""},
      {{"--help", "--bogus"}, Kind::Help, ""},
      {{"--bogus", "--help"}, Kind::Unknown, "--bogus"},
      {{"-v"}, Kind::Unknown, "-v"},
      {{"COM1"}, Kind::Unknown, "COM1"},
      {{"-"}, Kind::Unknown, "-"},
      // Qt's options, with their values taken as Qt takes them.
      {{"-platform", "xcb", "-style", "fusion", "-reverse", "-widgetcount"}, Kind::Run, ""},
      {{"--platform", "offscreen", "--session", "1a2b_3c"}, Kind::Run, ""},
      {{"-display", ":0", "-geometry", "675x443+0+0", "-qwindowtitle", "x y"}, Kind::Run, ""},
      {{"-style=fusion", "-stylesheet=a.qss", "-qmljsdebugger=port:1234"}, Kind::Run, ""},
      {{"-style", "--help"}, Kind::Run, ""},  // the style's name, however odd
      {{"-platform"}, Kind::Run, ""},         // a value missing is Qt's to judge
      {{"-platform=xcb"}, Kind::Unknown, "-platform=xcb"},
      {{"-stylefusion"}, Kind::Unknown, "-stylefusion"},
      {{"-reverse", "stray"}, Kind::Unknown, "stray"},
      // The record's file, whatever it looks like; without one, a usage error.
      {{"--record", "a.jsonl", "-reverse"}, Kind::Run, ""},
      {{"--record", "--help"}, Kind::Run, ""},
      {{"--record=a.jsonl"}, Kind::Run, ""},
      {{"--record"}, Kind::MissingValue, "--record"},
      {{"--record", ""}, Kind::MissingValue, "--record"},
      {{"--record="}, Kind::MissingValue, "--record"},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv{"zmtteszt"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto request = ReadCommandLine(static_cast<int>(argv.size()), argv.data());
    std::string shown;
    for (const char* a : c.args) shown += std::string(a) + " ";
    EXPECT_EQ(request.kind, c.kind) << shown;
    EXPECT_EQ(request.argument, c.unknown) << shown;
  }
}

TEST(CommandLine, RecordNamesTheLastFileGiven) {
  const char* argv[] = {"zmtteszt", "--record", "a.jsonl", "--record=b c.jsonl"};
  EXPECT_EQ(ReadCommandLine(4, argv).recordPath, "b c.jsonl");
  EXPECT_EQ(ReadCommandLine(1, argv).recordPath, std::nullopt);
}

}  // namespace
}  // namespace zmt
