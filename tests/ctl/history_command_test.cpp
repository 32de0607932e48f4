// `zmtctl history` on a real database in a temporary folder: what it
// lists, how its queries choose, what it refuses, and that text read back
// from the file cannot steer the terminal.
#include "ctl/history_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "history/sqlite_store.h"
#include "history/verdicts.h"
#include "support/temp_dir.h"

namespace zmt::ctl {
namespace {

using test_support::SampleVerdict;
using test_support::TempDir;

// The instant that every command in this file is told is now, so words such as "today" and
// "monday" name the same days on each run.
constexpr std::int64_t kThursdayMorning = 1797498000000;  // 2026-12-17 10:00 in Budapest
constexpr std::int64_t kHour = 3600 * 1000;

// What one command left behind: its status and the whole text of both streams.
struct Said {
  int status;
  std::string out;
  std::string err;
};

// Rewinds first, because the command leaves the stream at the end of what it wrote. It also closes
// the file, so each stream can be read back only once.
std::string ReadBack(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  return text;
}

// Runs the command against a database in a folder of its own. Store puts verdicts in the file,
// History runs the command on it and returns what was said, and the tests compare that text. Local
// time is pinned to Budapest, since the listed times and the day words both depend on it.
class HistoryCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TZ", "Europe/Budapest", 1);
    ::tzset();
    settings_ = dir_.Write("zmtteszt.ini", "");
    // Only a name at this point: the file comes into being with the first Store, and a test that
    // stores nothing runs without a database.
    path_ = dir_.Path("history.sqlite3");
  }
  void TearDown() override {
    ::unsetenv("TZ");
    ::tzset();
  }

  // Opens the store anew for each verdict and lets it go on return, so the command reads what
  // reached the file and not the state of an open connection. A failed ASSERT leaves only this
  // helper, and the test goes on.
  void Store(DeviceVerdict verdict) {
    auto opened = history::SqliteStore::Open(path_);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<history::SqliteStore>>(opened));
    ASSERT_EQ(std::get<std::unique_ptr<history::SqliteStore>>(opened)->Store(verdict),
              std::nullopt);
  }
  DeviceVerdict Run(const std::string& identifier, std::int64_t startMs, Outcome outcome,
                    const std::string& station) {
    DeviceVerdict v = SampleVerdict(identifier, startMs, 2);
    v.outcome = outcome;
    v.station = station;
    return v;
  }

  // Puts `--history` and the test's path in front of the arguments, unless the arguments have
  // their own `--history` or withPath is false. The settings and both folders of the environment
  // lie in the temporary folder, so nothing of the user's own is read.
  Said History(std::vector<std::string> args, bool withPath = true) {
    HistoryCommandContext context;
    context.defaultSettingsPath = settings_;
    context.environment = {dir_.Path("xdg"), dir_.Path("home")};
    context.nowMs = kThursdayMorning;
    context.out = std::tmpfile();
    context.err = std::tmpfile();
    if (withPath && std::find(args.begin(), args.end(), "--history") == args.end()) {
      args.insert(args.begin(), {"--history", path_});
    }
    // The command must have finished before the streams are read, as ReadBack closes them.
    const int status = RunHistoryCommand(args, context);
    return {status, ReadBack(context.out), ReadBack(context.err)};
  }

  TempDir dir_;
  std::string settings_;
  std::string path_;
};

TEST_F(HistoryCommand, ADevicesRunsOneLineEachWithTheirMeasurementsBelow) {
  // Midnight of 16 December plus 14 hours and 3000 ms, which the listing must show as 14:00:03.
  DeviceVerdict v = Run("12648430", 1797375600000 + 14 * kHour + 3000, Outcome::Fail, "pad-1");
  // Hand-edited or hostile text: an escape sequence and a C1 control.
  v.operatorName = "Kovács\x1b[2J Éva\xc2\x9b";
  Store(v);
  // A second device's run on the same day: the exact comparison below fails if the identifier does
  // not keep it out.
  Store(Run("999", 1797375600000, Outcome::Pass, "pad-1"));
  const Said said = History({"12648430"});
  EXPECT_EQ(said.status, 0) << said.err;
  // Each control character becomes one space: the escape before "[2J", and the two-byte C1 control
  // after "Éva", which is why two spaces stand before the next bar. The second measurement has no
  // upper limit, so its range is left open after the dots.
  EXPECT_EQ(said.out,
            "kezdet | eszköz | állomás | kezelő | terv | eredmény\n"
            "2026-12-16 14:00:03 | 12648430 (tcp:127.0.0.1:4000, bal felső) | pad-1 | "
            "Kovács [2J Éva  | beüzemelés.txt | NEM FELELT MEG\n"
            "    Tápfeszültség 0: 3300,5 mV (3000..3600) MEGFELELT\n"
            "    Tápfeszültség 1: 3301,5 mV (3000..) NEM FELELT MEG – a határon kívül\n"
            "    4 további mérés nem fért a futás ítéletébe\n");
}

// Through the database and back, the operator's "no" is still read as the
// word, not as the 0 it is kept as.
TEST_F(HistoryCommand, AnOperatorsAnswerIsListedAsTheWord) {
  DeviceVerdict v = Run("42", 1797375600000, Outcome::Fail, "pad-1");
  Measurement led;
  led.name = "Világít a LED?";
  led.source = MeasurementSource::Operator;
  led.value = 0;
  led.outcome = Outcome::Fail;
  // Replaces the sample's own measurements, so the answer is the only one listed.
  v.measurements = {led};
  Store(v);
  const Said said = History({"42"});
  EXPECT_EQ(said.status, 0) << said.err;
  // The first "nem" is the answer, the capitals after it are the outcome: the two are kept and
  // printed separately.
  EXPECT_NE(said.out.find("\n    Világít a LED?: nem NEM FELELT MEG\n"), std::string::npos)
      << said.out;
}

TEST_F(HistoryCommand, QueriesChooseByDayOutcomeAndStation) {
  // Local midnights of 14, 13 and 17 December. The identifiers are single letters because the loop
  // below reads just one character of each device column.
  const std::int64_t monday = 1797202800000, sunday = 1797116400000, today = 1797462000000;
  Store(Run("a", sunday + 20 * kHour, Outcome::Fail, "pad-1"));
  Store(Run("b", monday + 1 * kHour, Outcome::Fail, "pad-1"));
  Store(Run("c", monday + 2 * kHour, Outcome::Pass, "pad-1"));
  Store(Run("d", today + 1 * kHour, Outcome::Pass, "pad-2"));
  Store(Run("e", today + 2 * kHour, Outcome::Pass, "pad-1"));
  Store(Run("f", today + 3 * kHour, Outcome::Error, "pad-1"));
  struct Case {
    std::vector<std::string> args;
    std::string devices;  // in the order listed
  };
  // Both ends of a range are whole days: "tegnap" still takes all of Wednesday but none of d, e
  // and f, and 13 December alone finds a, which ran at 20:00. In the last row Friday is the 11th,
  // before every run, so it is the outcome that leaves nothing.
  const Case cases[] = {
      {{"--outcome", "fail", "--since", "monday"}, "b"},
      {{"--since=hétfő", "--until", "tegnap"}, "bc"},
      {{"--since", "2026-12-13", "--until", "2026-12-13"}, "a"},
      {{"--outcome", "pass", "--since", "today", "--station", "pad-1"}, "e"},
      {{"--since", "today"}, "def"},
      {{"e", "--since", "monday"}, "e"},
      {{"--since", "friday", "--outcome", "aborted"}, ""},
  };
  for (const Case& c : cases) {
    const Said said = History(c.args);
    EXPECT_EQ(said.status, 0) << said.err;
    std::string devices;
    // Starts from the first line end, which skips the heading. At the last line end, at + 1 equals
    // the size, which compare accepts and finds unequal.
    for (std::size_t at = said.out.find('\n'); at != std::string::npos;
         at = said.out.find('\n', at + 1)) {
      // Only the lines of runs begin with the year; those of measurements are indented. The device
      // follows the first " | ", three characters on.
      if (said.out.compare(at + 1, 5, "2026-") == 0) {
        devices += said.out.substr(said.out.find(" | ", at) + 3, 1);
      }
    }
    EXPECT_EQ(devices, c.devices) << c.args[0] << " " << c.args[1];
    // Finding nothing is no failure: the status stays 0 and the listing says so on standard
    // output.
    if (c.devices.empty()) {
      EXPECT_NE(said.out.find("Nincs a feltételeknek"), std::string::npos);
    }
  }
}

TEST_F(HistoryCommand, JsonIsOneObjectARunWithItsMeasurements) {
  DeviceVerdict v = Run("12648430", 1797375600000, Outcome::Fail, "pad\x01");
  // A measurement without a value must be written as null and keep its limits.
  v.measurements[0].value.reset();
  Store(v);
  const Said said = History({"--json", "12648430"});
  EXPECT_EQ(said.status, 0) << said.err;
  EXPECT_EQ(said.out.find("kezdet"), std::string::npos);
  // One line end for one run: the measurements are inside the object, not on lines below it as in
  // the plain listing.
  EXPECT_EQ(std::count(said.out.begin(), said.out.end(), '\n'), 1);
  for (const char* part : {"{\"id\":1,\"station\":\"pad\\u0001\",\"identifier\":\"12648430\"",
                           "\"start\":\"2026-12-16T00:00:00.000+01:00\"", "\"outcome\":\"fail\"",
                           "\"value\":null,\"low\":3000,\"high\":3600",
                           "\"source\":\"operator\",\"value\":3301.5", "\"synced\":false"}) {
    EXPECT_NE(said.out.find(part), std::string::npos) << part << "\n" << said.out;
  }
}

// Arguments that make no query end with 64, a missing database with 73. Each message goes to
// standard error under the program's name.
TEST_F(HistoryCommand, WhatItCannotDoIsOneLineAndAStatus) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  // The empty row still gets the test's `--history` from the helper, so what it lacks is a device
  // or a first day. The row with "off" keeps its own `--history`. The last row is a good query
  // that fails only because nothing was stored.
  const Case cases[] = {
      {{}, 64, "azonosítója vagy --since"},
      {{"--since", "holnap"}, 64, "nem nap: holnap"},
      {{"--since", "monday", "--outcome", "rossz"}, 64, "pass, fail, error vagy aborted: rossz"},
      {{"--since", "today", "--until", "yesterday"}, 64, "előtt van"},
      {{"1", "2"}, 64, "csak egy eszközazonosító"},
      {{"1", "--tcp", "x"}, 64, "ismeretlen kapcsoló: --tcp"},
      {{"1", "--since"}, 64, "érték kell: --since"},
      {{"1", "--history", "off"}, 64, "ki vannak kapcsolva"},
      {{"1"}, 73, "nem létezik"},
  };
  for (const Case& c : cases) {
    const Said said = History(c.args);
    EXPECT_EQ(said.status, c.status) << c.says;
    EXPECT_NE(said.err.find(c.says), std::string::npos) << said.err;
    EXPECT_TRUE(said.err.starts_with("zmtctl: ")) << said.err;
  }
  // Asking about a history must not create one, not even an empty file.
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(HistoryCommand, TheSettingsFileNamesTheDatabaseWhenTheCommandLineDoesNot) {
  Store(Run("77", 1797375600000, Outcome::Pass, "pad-1"));
  // Takes the place of the empty settings file from SetUp, under the name the context already
  // gives the command.
  dir_.Write("zmtteszt.ini", "[HISTORY]\npath=" + path_ + "\n");
  // With false, no `--history` is added, so the path can come only from the settings.
  const Said said = History({"77"}, false);
  EXPECT_EQ(said.status, 0) << said.err;
  EXPECT_NE(said.out.find("| 77 ("), std::string::npos) << said.out;
}

}  // namespace
}  // namespace zmt::ctl
