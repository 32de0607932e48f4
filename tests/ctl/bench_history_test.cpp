// The bench's history stores on a thread of its own: whatever the loop
// queued before the end is in the file when the end is told, in the order
// the devices ended, and a file that cannot be written is said, not hidden.
#include "ctl/bench_history.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "history/history_reader.h"
#include "support/temp_dir.h"

namespace zmt::ctl {
namespace {

DeviceVerdict Verdict(int i) {
  DeviceVerdict v;
  v.identifier = std::to_string(1000 + i);
  v.link = "tcp:127.0.0.1:" + std::to_string(4000 + i);
  v.station = "pad-1";
  v.operatorName = "kovacs";
  v.plan = "beüzemelés";
  v.startMs = 1797339787000LL + i;
  v.endMs = v.startMs + 10;
  Measurement m;
  m.name = "Tápfeszültség";
  m.unit = "mV";
  m.value = 3300 + i;
  v.measurements.push_back(m);
  return v;
}

// More verdicts than the queue holds, queued as fast as the loop could:
// every one is stored once, with its measurement, by the time Finish returns.
TEST(BenchHistory, EveryQueuedVerdictIsStoredBeforeTheEndIsTold) {
  test_support::TempDir dir;
  const std::string path = dir.Path("history.sqlite3");
  constexpr int kDevices = 3 * static_cast<int>(BenchHistory::kMaxQueued);
  std::FILE* err = std::tmpfile();
  {
    BenchHistory history(path, err);
    for (int i = 0; i < kDevices; ++i) history.Store(Verdict(i));
    history.Finish();
    EXPECT_FALSE(history.Failed());
  }
  auto opened = history::HistoryReader::Open(path);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<history::HistoryReader>>(opened));
  auto& reader = *std::get<std::unique_ptr<history::HistoryReader>>(opened);
  history::RunQuery query;
  query.sinceMs = 0;
  int seen = 0;
  ASSERT_FALSE(reader.ForEach(query, [&](history::StoredRun&& run) {
    EXPECT_EQ(run.verdict.identifier, std::to_string(1000 + seen));
    EXPECT_EQ(run.verdict.measurements.size(), 1u);
    ++seen;
    return true;
  }));
  EXPECT_EQ(seen, kDevices);
  std::fclose(err);
}

// A folder in the file's place: nothing is stored, and the end says how
// many runs the history lacks.
TEST(BenchHistory, AFileThatCannotBeWrittenIsSaidAtTheEnd) {
  test_support::TempDir dir;
  const std::string path = dir.Path("history.sqlite3");
  std::filesystem::create_directory(path);
  std::FILE* err = std::tmpfile();
  BenchHistory history(path, err);
  for (int i = 0; i < 3; ++i) history.Store(Verdict(i));
  history.Finish();
  EXPECT_TRUE(history.Failed());
  std::rewind(err);
  std::string said;
  for (int c; (c = std::fgetc(err)) != EOF;) said.push_back(static_cast<char>(c));
  EXPECT_NE(said.find("3 eszköz eredménye nem került az előzmények közé"), std::string::npos)
      << said;
  std::fclose(err);
}

}  // namespace
}  // namespace zmt::ctl
