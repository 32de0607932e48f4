// One device's runs as the window shows them, read from real files in
// temporary folders: the rows, the bound on how many, the selected run's
// measurements, and every file that cannot be read, which is left as it was.
#include "history/device_history.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <array>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>

#include "history/sqlite_store.h"
#include "history/verdicts.h"
#include "support/temp_dir.h"

namespace zmt::history {
namespace {

using test_support::SampleVerdict;
using test_support::TempDir;
namespace fs = std::filesystem;

// 2026-12-17 10:00:00 UTC.
constexpr std::int64_t kStartMs = 1797501600000;

// Gives each test its own temporary folder and an empty place for the history database, which
// exists only once Store has been called.
class DeviceHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The start is shown in local time; the test fixes the zone.
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  // Writes the verdicts through the real store, which is released on return, before the test
  // starts reading. The function returns void because the ASSERT macros need that.
  void Store(const std::vector<DeviceVerdict>& verdicts) {
    auto opened = SqliteStore::Open(path);
    // The error text is taken from the variant only when the assertion fails, so std::get finds
    // the alternative it asks for.
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<SqliteStore>>(opened))
        << std::get<HistoryError>(opened).text;
    auto& store = *std::get<std::unique_ptr<SqliteStore>>(opened);
    // Store returns something that tests true when it fails, so false means the verdict was
    // written.
    for (const DeviceVerdict& v : verdicts) ASSERT_FALSE(store.Store(v));
  }
  // Each file in the folder with a hash of its bytes.
  std::map<std::string, std::size_t> Folder() {
    // Keyed by name, so two snapshots compare equal whatever order the directory is listed in.
    std::map<std::string, std::size_t> files;
    for (const auto& entry : fs::directory_iterator(dir.Path(""))) {
      const std::string name = entry.path().filename().string();
      files[name] = std::hash<std::string>{}(dir.Read(name));
    }
    return files;
  }
  std::vector<std::string> Starts(const DeviceHistory& history) {
    std::vector<std::string> starts;
    // The first cell of a row is the run's start time.
    for (const RunRow& row : history.runs) starts.push_back(row.cells[0]);
    return starts;
  }

  TempDir dir;
  // Built from dir, which therefore has to be declared first.
  std::string path = dir.Path("history.sqlite3");
};

TEST_F(DeviceHistoryTest, ShowsTheDevicesRunsNewestFirstAndNoOtherDevices) {
  DeviceVerdict older = SampleVerdict("1234567", kStartMs);
  // One hour later, so this run shows as 11:00:00 against the older one's 10:00:00.
  DeviceVerdict newer = SampleVerdict("1234567", kStartMs + 3'600'000);
  newer.station = "pad-2\x1b[31m";  // a control character from the file is blanked
  newer.operatorName = "Nagy Péter";
  newer.plan = "ismétlés.txt";
  newer.outcome = Outcome::Pass;
  // The older run is stored first, so the expected order cannot come from the order of storing.
  // The other device's run lies between the two in time, where a missing filter would show it.
  Store({older, newer, SampleVerdict("7654321", kStartMs + 60'000)});

  // The spaces around the identifier are not part of the search.
  const DeviceHistory history = ReadDeviceHistory(path, "  1234567 ");
  EXPECT_FALSE(history.failed);
  ASSERT_EQ(history.runs.size(), 2u);
  using Cells = std::array<std::string, kRunColumnCount>;
  EXPECT_EQ(history.runs[0].cells, (Cells{"2026-12-17 11:00:00", "pad-2 [31m", "Nagy Péter",
                                          "ismétlés.txt", "MEGFELELT"}));
  EXPECT_EQ(history.runs[1].cells, (Cells{"2026-12-17 10:00:00", "pad-1", "Kovács Éva",
                                          "beüzemelés.txt", "NEM FELELT MEG"}));
  EXPECT_EQ(history.line, "2 tárolt futás; a kijelölt futás mérései alul láthatók.");
}

TEST_F(DeviceHistoryTest, OnlyTheNewestRunsAreReadAndTheLineSaysOlderWereLeftOut) {
  std::vector<DeviceVerdict> runs;
  // Runs one minute apart, from 10:00 to 10:04, without measurements.
  for (int i = 0; i < 5; ++i) runs.push_back(SampleVerdict("42", kStartMs + i * 60'000, 0));
  Store(runs);
  struct Case {
    std::size_t limit;
    std::vector<std::string> starts;
    std::string line;
  };
  // Both bounds return as many rows as they allow, so the row count alone cannot tell whether
  // older runs exist. With five runs stored, a limit of 3 leaves two out and the line must say so;
  // a limit of 5 leaves out none.
  const std::vector<Case> cases = {
      {3,
       {"2026-12-17 10:04:00", "2026-12-17 10:03:00", "2026-12-17 10:02:00"},
       "A 3 legújabb futás látszik, a régebbiek kimaradtak (a zmtctl history parancsa mindet "
       "kilistázza)."},
      // Exactly as many as the bound: nothing was left out.
      {5,
       {"2026-12-17 10:04:00", "2026-12-17 10:03:00", "2026-12-17 10:02:00", "2026-12-17 10:01:00",
        "2026-12-17 10:00:00"},
       "5 tárolt futás; a kijelölt futás mérései alul láthatók."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    const DeviceHistory history = ReadDeviceHistory(path, "42", c.limit);
    EXPECT_EQ(Starts(history), c.starts);
    EXPECT_EQ(history.line, c.line);
  }
}

TEST_F(DeviceHistoryTest, TheSelectedRunsMeasurementsAreItsOwn) {
  DeviceVerdict first = SampleVerdict("42", kStartMs, 3);
  // Another station's run of the same device that began in the same
  // millisecond: the same time, other measurements.
  DeviceVerdict twin = SampleVerdict("42", kStartMs, 1);
  twin.station = "pad-9";
  twin.measurements[0].name = "Áramfelvétel";
  twin.omittedMeasurements = 0;
  Store({first, twin});

  const DeviceHistory history = ReadDeviceHistory(path, "42");
  ASSERT_EQ(history.runs.size(), 2u);
  // The two runs start at the same time, so their order is not relied on and each is picked by its
  // station. Both references point into history.runs and hold only while that vector is left
  // alone.
  const RunRow& pad1 = history.runs[0].cells[1] == "pad-1" ? history.runs[0] : history.runs[1];
  const RunRow& pad9 = &pad1 == &history.runs[0] ? history.runs[1] : history.runs[0];

  using Cells = std::array<std::string, kMeasurementColumnCount>;
  // The start time and the device are the same for both runs, so the measurements have to be found
  // by the row's own id.
  const RunMeasurements shown = ReadRunMeasurements(path, pad1);
  EXPECT_FALSE(shown.failed);
  // Covers the forms a cell can take here: a decimal comma, a missing value told in words, a range
  // with no upper limit ending in dots, and a failed measurement with its reason after the
  // outcome.
  EXPECT_EQ(shown.rows,
            (std::vector<Cells>{
                {"Tápfeszültség 0", "3300,5", "mV", "3000..3600", "MEGFELELT"},
                {"Tápfeszültség 1", "3301,5", "mV", "3000..", "NEM FELELT MEG – a határon kívül"},
                {"Tápfeszültség 2", "nincs érték", "mV", "3000..3600", "MEGFELELT"},
            }));
  // Counts the rows shown and, apart from them, the measurements that were omitted when the run
  // was stored. The twin has none omitted, so its line ends after the first sentence.
  EXPECT_EQ(shown.line, "3 mérés. 4 további mérés nem fért a futás tárolt ítéletébe.");

  const RunMeasurements other = ReadRunMeasurements(path, pad9);
  ASSERT_EQ(other.rows.size(), 1u);
  EXPECT_EQ(other.rows[0][0], "Áramfelvétel");
  EXPECT_EQ(other.line, "1 mérés.");
}

TEST_F(DeviceHistoryTest, CellsOfValuesAndLimits) {
  // Values use a decimal comma, and a very large one switches to an exponent instead of hundreds
  // of digits. The infinity from 1.0 / 0.0 has no number to show and becomes a question mark.
  EXPECT_EQ(ValueText(-0.25), "-0,25");
  EXPECT_EQ(ValueText(1e300), "1e+300");
  EXPECT_EQ(ValueText(1.0 / 0.0), "?");
  // A missing limit leaves its side of the dots empty; with both missing there are no dots either.
  EXPECT_EQ(LimitsText(std::nullopt, 5.5), "..5,5");
  EXPECT_EQ(LimitsText(std::nullopt, std::nullopt), "");
  // The operator's answer to a yes-or-no question, kept as 0.
  Measurement led;
  led.name = "Világít a LED?";
  // The source decides how the value is shown: the same 0 from an operator is an answer, so the
  // cell reads "nem" and not a number.
  led.source = MeasurementSource::Operator;
  led.value = 0;
  led.outcome = Outcome::Fail;
  EXPECT_EQ(MeasurementCells(led), (std::array<std::string, kMeasurementColumnCount>{
                                       "Világít a LED?", "nem", "", "", "NEM FELELT MEG"}));
}

TEST_F(DeviceHistoryTest, ARunWithoutMeasurementsAndOneGoneSinceTheListWasRead) {
  DeviceVerdict v = SampleVerdict("42", kStartMs, 0);
  // With no measurements stored and none omitted, the line has only the empty run to tell of.
  v.omittedMeasurements = 0;
  Store({v});
  const DeviceHistory history = ReadDeviceHistory(path, "42");
  ASSERT_EQ(history.runs.size(), 1u);
  EXPECT_EQ(ReadRunMeasurements(path, history.runs[0]).line, "Ez a futás nem tárolt mérést.");

  // Stands for a run deleted between reading the list and selecting it: only one run is stored, so
  // an id 1000 higher matches nothing. This is reported as a failure, unlike the run above that
  // exists but is empty.
  RunRow gone = history.runs[0];
  gone.id += 1000;
  const RunMeasurements shown = ReadRunMeasurements(path, gone);
  EXPECT_TRUE(shown.failed);
  EXPECT_TRUE(shown.rows.empty());
  EXPECT_EQ(shown.line,
            "A kijelölt futás már nincs az adatbázisban; nyomja meg a Frissítés gombot.");
}

// Runs SQL on a connection of the test's own.
void Sql(const std::string& path, const char* sql) {
  // sqlite3_open creates a file that is not there yet, and sqlite3_exec runs several statements
  // from one string; the newer database below is made in a single call this way.
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

TEST_F(DeviceHistoryTest, WhatCannotBeReadIsOneLineAndTheFileIsLeftAsItWas) {
  Store({SampleVerdict("42", kStartMs)});
  // A valid SQLite file whose meta table claims schema version 2, so it is refused for its version
  // and not for its format.
  Sql(dir.Path("newer.sqlite3"),
      "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT);"
      "INSERT INTO meta VALUES('schema_version', '2');");
  // Long enough to hold a database header but without SQLite's signature at its start.
  dir.Write("garbage.sqlite3", std::string(8192, 'Z'));
  // The folder is missing as well as the file, so a reader that created either would show up in
  // the folder snapshot.
  const std::string missing = dir.Path("nincs/history.sqlite3");
  struct Case {
    const char* name;
    std::optional<std::string> path;
    std::string identifier;
    std::string line;  // the whole line, or where `says` is found
    // When null, line is compared whole. Otherwise the message has to start with the database's
    // path and contain this text, so such a case must have a path.
    const char* says;
    bool failed;
  };
  // The blank identifier comes with a missing database and still gets the request to type one, so
  // the identifier is looked at first. Neither that case nor a device without runs counts as
  // failed.
  const std::vector<Case> cases = {
      {"no identifier", missing, " ",
       "Írja be az eszköz azonosítóját, és nyomja meg a Frissítés gombot (az eszközből "
       "kiolvasott azonosítót az ablak magától beírja).",
       nullptr, false},
      {"history off", std::nullopt, "42",
       "Az előzmények ki vannak kapcsolva (a beállítási fájlban [HISTORY] path=off), így nincs "
       "mit megmutatni.",
       nullptr, true},
      {"no database yet", missing, "42",
       "Az előzmények adatbázisa (" + missing +
           ") még nem létezik: ezen a gépen a zmtctl még nem tárolt futást. Ha máshol van, a "
           "beállítási fájl [HISTORY] path= kulcsa adja meg a helyét.",
       nullptr, true},
      {"newer schema", dir.Path("newer.sqlite3"), "42", "", "újabb változatú", true},
      {"not a database", dir.Path("garbage.sqlite3"), "42", "", "sérült", true},
      {"no runs of the device", path, "99", "A(z) „99” azonosítójú eszköznek nincs tárolt futása.",
       nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken anew for each case, because a side file left by an earlier case is then part of what
    // must not change.
    const auto before = Folder();
    const DeviceHistory history = ReadDeviceHistory(c.path, c.identifier);
    EXPECT_TRUE(history.runs.empty());
    EXPECT_EQ(history.failed, c.failed);
    if (c.says) {
      EXPECT_TRUE(
          history.line.starts_with("Az előzmények nem olvashatók: az előzmények "
                                   "adatbázisa (" +
                                   *c.path + ")"))
          << history.line;
      EXPECT_NE(history.line.find(c.says), std::string::npos) << history.line;
    } else {
      EXPECT_EQ(history.line, c.line);
    }
    // The window shows this as a single line, so a message with a line break would not do.
    EXPECT_EQ(history.line.find('\n'), std::string::npos);
    // Nothing made, nothing changed. SQLite's reader of a file in WAL mode
    // makes the shared-memory index and an empty log beside it, as any
    // reader of the history does; nothing is written into either.
    auto after = Folder();
    // A side file is forgiven only if this case made it; one that was there before must still be
    // there with the same bytes.
    for (const char* side : {"history.sqlite3-shm", "history.sqlite3-wal"}) {
      if (!before.contains(side) && after.contains(side)) after.erase(side);
    }
    // Checked in every case, whichever one made the log: an empty log means that no reader wrote
    // to the database through it.
    if (fs::exists(dir.Path("history.sqlite3-wal"))) {
      EXPECT_EQ(fs::file_size(dir.Path("history.sqlite3-wal")), 0u);
    }
    EXPECT_EQ(after, before);
  }
}

}  // namespace
}  // namespace zmt::history
