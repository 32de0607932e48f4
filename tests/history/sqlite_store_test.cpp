// The bench's history on real files in temporary folders: what a run
// stores comes back whole, the outbox, files that are no history of ours,
// other processes that hold the file, writers killed at any moment.
#include "history/sqlite_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <set>

#include "history/history_location.h"
#include "history/history_reader.h"
#include "history/verdicts.h"
#include "support/temp_dir.h"

namespace zmt::history {
namespace {

using test_support::SampleVerdict;
using test_support::TempDir;
namespace fs = std::filesystem;

// A refused open is put down as a failure of the running test, with the error's own text, and null
// comes back; ADD_FAILURE does not stop the caller. So this serves the tests in which the open has
// to succeed, while those that expect a refusal call SqliteStore::Open themselves.
std::unique_ptr<SqliteStore> OpenStore(const std::string& path, std::int64_t boundMs = 10'000) {
  auto opened = SqliteStore::Open(path, boundMs);
  if (auto* error = std::get_if<HistoryError>(&opened)) {
    ADD_FAILURE() << error->text;
    return nullptr;
  }
  return std::get<std::unique_ptr<SqliteStore>>(std::move(opened));
}

std::unique_ptr<HistoryReader> OpenReader(const std::string& path) {
  auto opened = HistoryReader::Open(path);
  if (auto* error = std::get_if<HistoryError>(&opened)) {
    ADD_FAILURE() << error->text;
    return nullptr;
  }
  return std::get<std::unique_ptr<HistoryReader>>(std::move(opened));
}

// Opens a fresh reader at each call, so the answer is what the file holds now, even while a store
// is still open on it. On an error the text is recorded first, then std::get throws and ends the
// test.
std::vector<StoredRun> RunsOf(const std::string& path, const std::string& identifier) {
  auto reader = OpenReader(path);
  auto runs = reader->RunsOf(identifier);
  if (auto* error = std::get_if<HistoryError>(&runs)) ADD_FAILURE() << error->text;
  return std::get<std::vector<StoredRun>>(std::move(runs));
}

// Runs SQL on a connection of the test's own; the first column of each row.
std::vector<std::string> Sql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  // sqlite3_open makes a missing file, which is how the refusal test builds its databases.
  sqlite3_open(path.c_str(), &db);
  std::vector<std::string> rows;
  sqlite3_exec(
      db, sql.c_str(),
      [](void* out, int, char** values, char**) {
        // SQLite hands over a null pointer for an SQL NULL, and a std::string cannot be made from
        // one. Returning 0 lets the query go on; another value would abort it.
        static_cast<std::vector<std::string>*>(out)->push_back(values[0] ? values[0] : "NULL");
        return 0;
      },
      &rows, nullptr);
  sqlite3_close(db);
  return rows;
}

// Compares field by field, so that a failure names the field that differs. `withSteps` is false
// for a run from the reader and true for one from the outbox. The raw bytes and their mask are
// left out, because masked bytes come back changed; the outbox test checks them by themselves.
void ExpectSameRun(const DeviceVerdict& got, const DeviceVerdict& want, bool withSteps) {
  EXPECT_EQ(got.identifier, want.identifier);
  EXPECT_EQ(got.link, want.link);
  EXPECT_EQ(got.label, want.label);
  EXPECT_EQ(got.address, want.address);
  EXPECT_EQ(got.station, want.station);
  EXPECT_EQ(got.operatorName, want.operatorName);
  EXPECT_EQ(got.plan, want.plan);
  EXPECT_EQ(got.planHash, want.planHash);
  EXPECT_EQ(got.startMs, want.startMs);
  EXPECT_EQ(got.endMs, want.endMs);
  EXPECT_EQ(got.outcome, want.outcome);
  EXPECT_EQ(got.omittedSteps, want.omittedSteps);
  EXPECT_EQ(got.omittedMeasurements, want.omittedMeasurements);
  // A fatal failure returns from this helper alone. That keeps the loop below from indexing past a
  // shorter list, but the calling test goes on.
  ASSERT_EQ(got.measurements.size(), want.measurements.size());
  for (std::size_t i = 0; i < want.measurements.size(); ++i) {
    const Measurement &g = got.measurements[i], &w = want.measurements[i];
    EXPECT_EQ(g.name, w.name);
    EXPECT_EQ(g.unit, w.unit);
    EXPECT_EQ(g.source, w.source);
    // Exact equality will do: values such as 3300.5 + i have an exact binary form, so no tolerance
    // is needed after the way through the file.
    EXPECT_EQ(g.value, w.value);
    EXPECT_EQ(g.low, w.low);
    EXPECT_EQ(g.high, w.high);
    EXPECT_EQ(g.outcome, w.outcome);
    EXPECT_EQ(g.detail, w.detail);
    EXPECT_EQ(g.line, w.line);
    EXPECT_EQ(g.pass, w.pass);
  }
  if (!withSteps) return;
  ASSERT_EQ(got.steps.size(), want.steps.size());
  for (std::size_t i = 0; i < want.steps.size(); ++i) {
    const Record &g = got.steps[i], &w = want.steps[i];
    EXPECT_EQ(g.event, w.event);
    EXPECT_EQ(g.command, w.command);
    EXPECT_EQ(g.answer, w.answer);
    EXPECT_EQ(g.expect, w.expect);
    EXPECT_EQ(g.verdict, w.verdict);
    EXPECT_EQ(g.detail, w.detail);
    EXPECT_EQ(g.elapsedMs, w.elapsedMs);
    EXPECT_EQ(g.pass, w.pass);
    EXPECT_EQ(g.line, w.line);
    EXPECT_EQ(g.identifier, w.identifier);
  }
}

TEST(HistoryStore, ARunComesBackWithEveryFieldItsMeasurementsAndSteps) {
  TempDir dir;
  // The folder is made with the file.
  const std::string path = dir.Path("adat/zmtteszt/history.sqlite3");
  // The start is far past 32 bits, so a step that narrows it shows. Three measurements are the
  // fewest that include one with no value set, the one at index 2.
  const DeviceVerdict verdict = SampleVerdict("12648430", 1'797'000'000'000, 3);
  // The store is a temporary and closes at the end of this statement, so the checks below read a
  // file that no writer holds open.
  ASSERT_EQ(OpenStore(path)->Store(verdict), std::nullopt);

  const auto runs = RunsOf(path, "12648430");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_FALSE(runs[0].synced);
  ExpectSameRun(runs[0].verdict, verdict, false);
  // A new file is stamped version 1; the refusal test takes 2 as the version that is too new.
  EXPECT_EQ(Sql(path, "SELECT value FROM meta WHERE key = 'schema_version'"),
            std::vector<std::string>{"1"});
  // WAL mode is kept in the file itself, so a connection that did not ask for it reports it too.
  EXPECT_EQ(Sql(path, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
  // The access code's bytes stay masked in the file as in every record.
  EXPECT_EQ(Sql(path, "SELECT raw_hex FROM steps ORDER BY seq"),
            (std::vector<std::string>{"01****43", "NULL"}));
}

TEST(HistoryStore, TheOutboxGivesWaitingRunsOldestFirstAndNeverAgainOnceDelivered) {
  TempDir dir;
  const std::string path = dir.Path("history.sqlite3");
  auto store = OpenStore(path);
  // Stored out of their start order: the outbox goes by what came first.
  for (const std::int64_t start : {3000, 1000, 2000}) {
    // The identifiers carry the start, so the order given back can be read off them: dev3000,
    // dev1000, dev2000 is the order of storing.
    ASSERT_EQ(store->Store(SampleVerdict("dev" + std::to_string(start), start)), std::nullopt);
  }
  Outbox& outbox = *store;
  auto waiting = outbox.Waiting(2);
  ASSERT_EQ(waiting.size(), 2u);
  // The first of each pair is the key that Delivered takes; it grows in the order of storing.
  EXPECT_LT(waiting[0].first, waiting[1].first);
  EXPECT_EQ(waiting[0].second.identifier, "dev3000");
  ExpectSameRun(waiting[1].second, SampleVerdict("dev1000", 1000), true);
  const Record& step = waiting[1].second.steps[0];
  // The bytes 01 41 42 43 were stored with the middle two masked, which the file keeps as
  // 01****43. Reading turns each masked byte into a '*', so length and mask still fit together,
  // but the two bytes themselves cannot be had back.
  EXPECT_EQ(step.raw, std::string("\x01**C"));
  EXPECT_EQ(step.rawMasked, (std::vector<bool>{false, true, true, false}));

  // Delivery is noted by key, so the third run, which Waiting(2) did not hand out, has to stay
  // waiting.
  outbox.Delivered({waiting[0].first, waiting[1].first});
  waiting = outbox.Waiting(10);
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(waiting[0].second.identifier, "dev2000");
  EXPECT_TRUE(RunsOf(path, "dev3000")[0].synced);
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM runs WHERE synced = 1"), std::vector<std::string>{"2"});
}

TEST(HistoryStore, AFileThatIsNoHistoryOfOursIsRefusedUntouched) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string sql;  // makes the file with sqlite3; empty: `bytes` are the file
    std::string bytes;
    HistoryProblem problem;
    const char* says;
  };
  // Each case is refused for a reason of its own. Version 2 is one above what a store writes; the
  // foreign file has no meta table; the unversioned one has the table but no schema_version row,
  // so the right name is not enough. The garbage holds SQLite's magic words after 8192 other
  // bytes, while SQLite looks for them at offset 0.
  const std::vector<Case> cases = {
      {"newer",
       "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT);"
       "INSERT INTO meta VALUES('schema_version', '2');",
       "", HistoryProblem::Newer, "újabb változatú"},
      {"foreign", "CREATE TABLE orders(id INTEGER);", "", HistoryProblem::Foreign,
       "nem a zmtteszt"},
      {"unversioned", "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT);", "",
       HistoryProblem::Foreign, "nem a zmtteszt"},
      {"garbage", "", std::string(8192, '\x5a') + "SQLite format 3", HistoryProblem::Corrupt,
       "sérült"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Path(c.name);
    if (c.sql.empty()) {
      dir.Write(c.name, c.bytes);
    } else {
      Sql(path, c.sql);
    }
    // Taken once the file is finished and the connection that made it is closed, so a later
    // difference comes from the store.
    const std::string before = dir.Read(c.name);
    auto opened = SqliteStore::Open(path, 200);
    ASSERT_TRUE(std::holds_alternative<HistoryError>(opened));
    const HistoryError& error = std::get<HistoryError>(opened);
    EXPECT_EQ(error.problem, c.problem);
    EXPECT_NE(error.text.find(c.says), std::string::npos) << error.text;
    EXPECT_NE(error.text.find(path), std::string::npos) << error.text;
    EXPECT_EQ(error.text.find('\n'), std::string::npos);
    EXPECT_EQ(dir.Read(c.name), before);
    // A -wal file beside it would mean that the store had turned the file to WAL before it knew
    // whose it was.
    EXPECT_FALSE(fs::exists(path + "-wal"));
    // The reader refuses it alike.
    auto read = HistoryReader::Open(path);
    ASSERT_TRUE(std::holds_alternative<HistoryError>(read));
    EXPECT_EQ(std::get<HistoryError>(read).problem, c.problem);
  }
  // A folder where the file should be, and a file where a folder should be.
  fs::create_directory(dir.Path("mappa"));
  // The empty file stands where the second path needs a folder, so that folder can be neither
  // found nor made.
  dir.Write("fájl", "");
  for (const std::string& path : {dir.Path("mappa"), dir.Path("fájl/history.sqlite3")}) {
    auto opened = SqliteStore::Open(path, 200);
    ASSERT_TRUE(std::holds_alternative<HistoryError>(opened)) << path;
    EXPECT_EQ(std::get<HistoryError>(opened).problem, HistoryProblem::Unopenable);
  }
}

TEST(HistoryStore, AReaderMakesNothing) {
  TempDir dir;
  // SQLite makes a missing file when opened with its defaults. The reader has to report Missing
  // instead and leave no empty database behind.
  auto read = HistoryReader::Open(dir.Path("nincs.sqlite3"));
  ASSERT_TRUE(std::holds_alternative<HistoryError>(read));
  EXPECT_EQ(std::get<HistoryError>(read).problem, HistoryProblem::Missing);
  EXPECT_FALSE(fs::exists(dir.Path("nincs.sqlite3")));
}

TEST(HistoryStore, TheSameRunTwiceKeepsTheFirstAndSaysSo) {
  TempDir dir;
  const std::string path = dir.Path("history.sqlite3");
  auto store = OpenStore(path);
  ASSERT_EQ(store->Store(SampleVerdict("7", 5000, 1)), std::nullopt);
  // Identifier and start together make it the same run: other tests store one identifier at
  // several starts, and several identifiers at one start. The second brings three measurements
  // where the first had one, so a partial insert would show in the count below.
  const auto again = store->Store(SampleVerdict("7", 5000, 3));
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->problem, HistoryProblem::Duplicate);
  // Nothing of the second went in: not its run, not its measurements.
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM measurements"), std::vector<std::string>{"1"});
  EXPECT_EQ(RunsOf(path, "7").size(), 1u);
}

TEST(HistoryStore, AWriterHeldPastTheBoundGivesUpAndTheNextRunIsStored) {
  TempDir dir;
  const std::string path = dir.Path("history.sqlite3");
  // The lock below is let go after Store has returned, so the bound is waited out in full; 300 ms
  // keeps that short.
  auto store = OpenStore(path, 300);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once. A plain BEGIN takes none until the first write,
  // and the store would then succeed.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const auto held = store->Store(SampleVerdict("1", 1));
  ASSERT_TRUE(held.has_value());
  EXPECT_EQ(held->problem, HistoryProblem::Locked);
  EXPECT_NE(held->text.find("másik folyamat"), std::string::npos);
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // The same store is used again: giving up must leave no open transaction behind that would spoil
  // the next Store.
  EXPECT_EQ(store->Store(SampleVerdict("2", 2)), std::nullopt);
  EXPECT_EQ(Sql(path, "SELECT identifier FROM runs"), std::vector<std::string>{"2"});
}

// Forks a child that runs `work` with a store of its own and ends.
pid_t Child(const std::function<void()>& work) {
  // The tests hold no SQLite connection open when they fork, since a connection must not be
  // carried into a child. Keep it so; each child opens its own.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child leaves by _exit, which skips destructors, exit handlers and the flushing of
    // inherited buffers, so it neither cleans up nor prints what is the parent's. A googletest
    // failure recorded in the child would be lost with it, so `work` reports by exit code.
    work();
    ::_exit(0);
  }
  return pid;
}

TEST(HistoryStore, ManyProcessesAtOnceLoseNoRun) {
  TempDir dir;
  const std::string path = dir.Path("history.sqlite3");
  constexpr int kProcesses = 8, kRuns = 25;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    children.push_back(Child([&, p] {
      // The file does not exist before the forks, so the eight children also compete to make it
      // and its tables.
      auto opened = SqliteStore::Open(path);
      if (!std::holds_alternative<std::unique_ptr<SqliteStore>>(opened)) ::_exit(2);
      auto& store = *std::get<std::unique_ptr<SqliteStore>>(opened);
      for (int r = 0; r < kRuns; ++r) {
        // Each process has its own identifier and takes r as the start, so no two runs collide: p3
        // stores starts 0 to 24. Store gives back an error or nothing, so a true value here is a
        // failure.
        if (store.Store(SampleVerdict("p" + std::to_string(p), r, 5))) ::_exit(3);
      }
    }));
  }
  for (const pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The raw status is printed: on Linux, exit code 2 (a refused open) reads 512 and exit code 3
    // (a refused Store) reads 768.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  // 8 processes with 25 runs of 5 measurements make 200 runs and 1000 measurements.
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM runs"),
            std::vector<std::string>{std::to_string(kProcesses * kRuns)});
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM measurements"),
            std::vector<std::string>{std::to_string(kProcesses * kRuns * 5)});
  EXPECT_EQ(RunsOf(path, "p3").size(), static_cast<std::size_t>(kRuns));
}

TEST(HistoryStore, AWriterKilledAtAnyMomentLeavesEveryCommittedRunWhole) {
  TempDir dir;
  const std::string path = dir.Path("history.sqlite3");
  // The fixed seed repeats the same delays each time the test runs; where in a Store the kill
  // falls still depends on the machine.
  std::mt19937 random(12345);
  std::set<std::string> claimed;
  for (int round = 0; round < 30; ++round) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t writer = Child([&] {
      ::close(pipeEnds[0]);
      // From the second round on, this opens the file as the killed writer before it left it, so
      // recovery is tested here as well.
      auto opened = SqliteStore::Open(path);
      if (!std::holds_alternative<std::unique_ptr<SqliteStore>>(opened)) ::_exit(2);
      auto& store = *std::get<std::unique_ptr<SqliteStore>>(opened);
      // The loop has no end of its own: it goes on until the kill, or until an error leaves
      // through an exit code.
      for (int i = 0;; ++i) {
        // The label says how many measurements the run has.
        const int count = 1 + i % 40;
        // Rounds lie 100000 apart, so their identifiers stay distinct. In round 2, i = 4 gives
        // identifier 200004 with 5 measurements and the label 5.
        DeviceVerdict v = SampleVerdict(std::to_string(round * 100000 + i), i, count);
        v.label = std::to_string(count);
        if (store.Store(v)) ::_exit(3);
        // Told only once the store has said it is in the file.
        const std::string line = v.identifier + "\n";
        // A write this short goes into a pipe in one piece, so a kill leaves no half identifier
        // there.
        if (::write(pipeEnds[1], line.data(), line.size()) < 0) ::_exit(4);
      }
    });
    ::close(pipeEnds[1]);
    // Once the writer has stored a run, at a moment of chance within its next few.
    std::string told;
    char buffer[4096];
    // Waits for the first full line, so that the round has a claimed run before the kill. A read
    // of 0 means that the writer is gone, and ends the wait too.
    for (ssize_t n; told.find('\n') == std::string::npos &&
                    (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
      told.append(buffer, n);
    }
    ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, 40000)(random)));
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    // A writer that left by an exit code met an error, and the round would have tested no kill.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself: " << status;
    // What the writer told before it died is still in the pipe and counts as claimed. The read
    // comes to 0 at the end because the parent closed its own write end after the fork; with that
    // end open it would block for ever.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) told.append(buffer, n);
    ::close(pipeEnds[0]);
    // Splits at the newlines: for 200004 and 200005, end is 6 first, then at is 7 and end is 13.
    for (std::size_t at = 0, end; (end = told.find('\n', at)) != std::string::npos; at = end + 1) {
      claimed.insert(told.substr(at, end - at));
    }
  }
  // One claim or more from each of the 30 rounds. Without this, the loop over the claimed runs
  // could pass with nothing in it.
  ASSERT_GE(claimed.size(), 30u);
  EXPECT_EQ(Sql(path, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  // Every run in the file is whole, and every run claimed stored is there.
  EXPECT_EQ(Sql(path,
                "SELECT count(*) FROM runs WHERE CAST(label AS INTEGER) != (SELECT "
                "count(*) FROM measurements WHERE run_id = runs.id) OR 2 != (SELECT "
                "count(*) FROM steps WHERE run_id = runs.id)"),
            std::vector<std::string>{"0"});
  // The comparison goes one way: a writer killed between the commit and the pipe leaves a run in
  // the file that it did not claim, and that is allowed.
  const auto stored = Sql(path, "SELECT identifier FROM runs");
  const std::set<std::string> inFile(stored.begin(), stored.end());
  for (const std::string& identifier : claimed) EXPECT_TRUE(inFile.count(identifier)) << identifier;
  // A writer after them all opens the file and stores.
  EXPECT_EQ(OpenStore(path)->Store(SampleVerdict("utolsó", 1)), std::nullopt);
}

TEST(HistoryStore, AReadOnlyFileIsSaidAndNothingIsClaimedStored) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes any file; run as an ordinary user";
  TempDir dir;
  const std::string path = dir.Path("history.sqlite3");
  ASSERT_EQ(OpenStore(path)->Store(SampleVerdict("1", 1)), std::nullopt);
  ::chmod(path.c_str(), 0444);
  auto opened = SqliteStore::Open(path, 200);
  // The refusal may come from Open or not until Store; both will do, as long as the problem is
  // ReadOnly.
  std::optional<HistoryError> error;
  if (auto* refused = std::get_if<HistoryError>(&opened)) {
    error = *refused;
  } else {
    error = std::get<std::unique_ptr<SqliteStore>>(opened)->Store(SampleVerdict("2", 2));
  }
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->problem, HistoryProblem::ReadOnly) << error->text;
  EXPECT_NE(error->text.find("nem írható"), std::string::npos);
  EXPECT_EQ(RunsOf(path, "2").size(), 0u);
}

TEST(HistoryReader, LookupsUseTheIndexesAndNeedNoSort) {
  TempDir dir;
  const std::string path = dir.Path("history.sqlite3");
  OpenStore(path)->Store(SampleVerdict("1", 1));
  auto reader = OpenReader(path);
  RunQuery device;
  device.identifier = "1";
  device.sinceMs = 0;
  RunQuery since;
  since.sinceMs = 0;
  // The outcome is in no expected index term: it is a filter on the rows that the start index
  // finds.
  since.outcome = Outcome::Fail;
  RunQuery waiting;
  waiting.waitingOnly = true;
  RunQuery newest;
  newest.identifier = "1";
  newest.newestFirst = true;
  // Parts of what SQLite's EXPLAIN QUERY PLAN prints. The closing bracket counts: (identifier=?)
  // in the last case leaves no room for a range on the start.
  const std::pair<const RunQuery*, const char*> cases[] = {
      {&device, "USING INDEX runs_by_identifier (identifier=? AND start_ms>?)"},
      {&since, "USING INDEX runs_by_start (start_ms>?)"},
      {&waiting, "USING INDEX runs_waiting"},
      {&newest, "USING INDEX runs_by_identifier (identifier=?)"},
  };
  for (const auto& [query, uses] : cases) {
    const std::string plan = reader->QueryPlan(*query);
    EXPECT_NE(plan.find(uses), std::string::npos) << plan;
    // SQLite names a temporary B-tree when it has to sort. Reading an index in its own order, or
    // backwards for the newest first, needs none.
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
  }
}

TEST(HistoryReader, AHandEditedFileIsReadWithinItsBounds) {
  TempDir dir;
  const std::string path = dir.Path("history.sqlite3");
  OpenStore(path)->Store(SampleVerdict("1", 1));
  // hex() doubles the length, so the station becomes 20000 characters. SQLite can keep text in a
  // numeric column when it does not read as a number. seq counts from 1, so seq 1 and 2 are
  // measurements[0] and [1] below.
  Sql(path,
      "UPDATE runs SET outcome = 'kiváló', station = hex(zeroblob(10000)); "
      "UPDATE measurements SET outcome = 'pass!' WHERE seq = 1; "
      "UPDATE measurements SET value = 'nem szám' WHERE seq = 2");
  auto runs = RunsOf(path, "1");
  ASSERT_EQ(runs.size(), 1u);
  const DeviceVerdict& v = runs[0].verdict;
  // A word that names no outcome is no pass, and a text past the bound is cut.
  EXPECT_EQ(v.outcome, Outcome::Error);
  EXPECT_EQ(v.measurements[0].outcome, Outcome::Error);
  EXPECT_EQ(v.station.size(), kMaxReadTextBytes);
  // SQLite gives 0.0 when text with no leading number is read as a double.
  EXPECT_EQ(v.measurements[1].value, 0.0);
  // A value past what the history ever writes is not read whole.
  Sql(path, "UPDATE runs SET plan = hex(zeroblob(1000000))");
  auto reader = OpenReader(path);
  // The plan is now 2000000 characters long. The station was cut and the run still given, but this
  // length makes the whole read fail.
  auto refused = reader->RunsOf("1");
  ASSERT_TRUE(std::holds_alternative<HistoryError>(refused));
  EXPECT_EQ(std::get<HistoryError>(refused).problem, HistoryProblem::Corrupt);
}

TEST(HistoryReader, ARunReadBackHoldsABoundedAmountAndCountsTheRest) {
  TempDir dir;
  const std::string path = dir.Path("history.sqlite3");
  // No measurements of its own, so seq 1 to 1000 are free for the insert below; the sample's
  // omitted count of 4 is stored all the same.
  OpenStore(path)->Store(SampleVerdict("1", 1, 0));
  // A thousand measurements of 16 KiB names each: twice what a run may hold.
  Sql(path,
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
      "INSERT INTO measurements SELECT 1, i, 1, 1, hex(zeroblob(8192)), 'mV', 'device', 1, "
      "NULL, NULL, 'pass', '' FROM n");
  const auto runs = RunsOf(path, "1");
  ASSERT_EQ(runs.size(), 1u);
  const DeviceVerdict& v = runs[0].verdict;
  std::size_t held = 0;
  for (const Measurement& m : v.measurements) held += m.name.size();
  // The names alone come to 1000 x 16384 = 16384000 bytes.
  EXPECT_LE(held, kMaxReadRunBytes);
  // The upper bound would also hold for a reader that keeps nothing, so a lower one is needed.
  // With 500 kept, for example, the omitted count has to be 4 + 1000 - 500 = 504.
  EXPECT_GT(v.measurements.size(), 400u);
  // The sample's own four, and every one not kept.
  EXPECT_EQ(v.omittedMeasurements, 4 + 1000 - v.measurements.size());
}

TEST(HistoryReader, RunsOfGivesADevicesNewestRunsOldestFirst) {
  TempDir dir;
  const std::string path = dir.Path("history.sqlite3");
  auto store = OpenStore(path);
  for (const std::int64_t start : {40, 10, 30, 20}) store->Store(SampleVerdict("9", start));
  // The newest run of all belongs to another device; a lookup that passed over the identifier
  // would end in 50.
  store->Store(SampleVerdict("8", 50));
  auto reader = OpenReader(path);
  // The three newest of 40, 10, 30, 20 come back as 20, 30, 40. Cutting after a rising sort would
  // give 10, 20, 30 instead.
  auto runs = std::get<std::vector<StoredRun>>(reader->RunsOf("9", 3));
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].verdict.startMs, 20);
  EXPECT_EQ(runs[2].verdict.startMs, 40);
}

TEST(HistoryLocation, TheOptionThenTheSettingThenTheUsersDataFolder) {
  // The first field is the data folder, the second the home. A relative data folder is passed
  // over, and .local/share under the home is used.
  const HistoryEnvironment xdg{"/adat", "/home/eva"};
  const HistoryEnvironment relative{"adat", "/home/eva"};
  struct Case {
    std::optional<std::string> option;
    std::string setting;
    HistoryEnvironment environment;
    // Empty where "off" decides. A path given as the option still wins over a setting of "off",
    // and an option of "off" over a path in the setting.
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {std::nullopt, "", xdg, "/adat/zmtteszt/history.sqlite3"},
      {std::nullopt, "", relative, "/home/eva/.local/share/zmtteszt/history.sqlite3"},
      {std::nullopt, "/pad/h.db", xdg, "/pad/h.db"},
      {"/mas/h.db", "/pad/h.db", xdg, "/mas/h.db"},
      {std::nullopt, "off", xdg, std::nullopt},
      {"off", "/pad/h.db", xdg, std::nullopt},
      {"/mas/h.db", "off", xdg, "/mas/h.db"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HistoryPath(c.option, c.setting, c.environment), c.path)
        << c.option.value_or("-") << " " << c.setting;
  }
}

}  // namespace
}  // namespace zmt::history
