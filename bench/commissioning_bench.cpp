// Prints what the commissioning station's history costs, each figure beside
// a reference measured in the same run, as a ratio:
//  1. a commissioning plan (identify, GP with an expectation, VDD and two
//     ADC inputs measured against limits, VER) on 200 simulated devices at
//     once, with the history on (a fresh SQLite file each run) beside the
//     same runs with it off, alternating; with the file's bytes per step;
//  2. one device's runs looked up in a history of a million runs (built
//     once from the runs of 1 into a cache folder and kept), through
//     HistoryReader and as `zmtctl history ID`, beside the same lookups in
//     a history of a thousand runs, and beside a scan of the runs without
//     the index;
//  3. zmtctl's peak resident memory (VmHWM) over a long run with the
//     history on, `--repeat N VDD` against one device, for growing N.
// Every run's result is checked (the runs, steps and measurements stored,
// the runs a lookup returns); a wrong one ends the program with 1.
//
// Usage: commissioning_bench [runs]   (default 9; under a minute, longer
//                                      the first time, when the million-run
//                                      file is built)
//        commissioning_bench --check  (seconds: each measurement small,
//                                      checking it measures what it claims)
// The million-run file is kept in $ZMT_BENCH_CACHE, or in
// ${TMPDIR:-/tmp}/zmt_commissioning_bench.
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "bench_processes.h"
#include "history/history_reader.h"
#include "history/sqlite_schema.h"
#include "history/sqlite_store.h"

namespace {

using bench::Check;
using bench::Fail;
using bench::Finished;
using bench::Joined;
using bench::Median;
using bench::NowMs;
using bench::RunToEnd;
using bench::Simulator;
using bench::Spawn;
using bench::Target;
using bench::Wait;
using bench::WriteFile;

constexpr int kDevices = 200;
// zmtsim's first identifier (0xC0FFEE) as GDN gives it; device i has it plus i.
constexpr std::int64_t kFirstIdentifier = 12648430;

// No operator questions: a person would have to answer them.
constexpr const char* kPlan =
    "plan beüzemelés\n"
    "identify\n"
    "GP expect baud=9600\n"
    "VDD measure Tápfeszültség mV 3000..3600\n"
    "ADC 0 measure \"ADC 0\" counts 300..550\n"
    "ADC 1 measure \"ADC 1\" counts 550..800\n"
    "VER\n";
constexpr int kPlanMeasurements = 3;

// ---- SQLite, for checks and for building the large files -------------------

class Db {
 public:
  explicit Db(const std::string& path, int flags = SQLITE_OPEN_READONLY) {
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      Fail("cannot open " + path + ": " + sqlite3_errmsg(db_));
    }
  }
  ~Db() { sqlite3_close(db_); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  void Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string why = error != nullptr ? error : "?";
      sqlite3_free(error);
      Fail("SQLite: " + why + " in: " + sql.substr(0, 120));
    }
  }
  // The first column of the first row as an integer; -1 when there is none.
  std::int64_t Integer(const std::string& sql, const std::string& parameter = {}) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      Fail(std::string("SQLite: ") + sqlite3_errmsg(db_) + " in: " + sql);
    }
    if (!parameter.empty()) {
      sqlite3_bind_text(statement, 1, parameter.c_str(), -1, SQLITE_TRANSIENT);
    }
    const std::int64_t value =
        sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    return value;
  }

 private:
  sqlite3* db_ = nullptr;
};

std::int64_t FileBytes(const std::string& path) {
  struct stat s {};
  return ::stat(path.c_str(), &s) == 0 ? static_cast<std::int64_t>(s.st_size) : 0;
}

void RemoveDatabase(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
}

bool EmptyFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_empty(path, error) && !error;
}

// ---- 1. the plan on 200 devices, history on and off ------------------------

// What the 200 devices' runs must have left in the history's file: every
// device once, by its own identifier, passed, with the plan's measurements
// and one answered step for each of the plan's commands. The steps a run
// stores, for the figure per step.
std::int64_t CheckBenchHistory(const std::string& path) {
  Db db(path);
  const auto count = [&](const std::string& sql) { return db.Integer(sql); };
  Check(count("SELECT count(*) FROM runs") == kDevices, "200 runs stored");
  Check(count("SELECT count(DISTINCT identifier) FROM runs") == kDevices,
        "200 distinct identifiers");
  Check(count("SELECT min(CAST(identifier AS INTEGER)) FROM runs") == kFirstIdentifier &&
            count("SELECT max(CAST(identifier AS INTEGER)) FROM runs") ==
                kFirstIdentifier + kDevices - 1,
        "the simulator's identifiers");
  Check(
      count("SELECT count(*) FROM runs WHERE outcome = 'pass' AND plan = 'beüzemelés'") == kDevices,
      "every run passed, under the plan's name");
  Check(count("SELECT count(*) FROM measurements WHERE outcome = 'pass' AND name IN "
              "('Tápfeszültség', 'ADC 0', 'ADC 1')") == kDevices * kPlanMeasurements,
        "three passed measurements a run");
  for (const char* command : {":GDN;", ":GP;", ":VDD;", ":ADC0;", ":ADC1;", ":VER;"}) {
    Check(
        db.Integer("SELECT count(DISTINCT run_id) FROM steps WHERE command = ? AND verdict = 'ok'",
                   command) == kDevices,
        std::string("an answered ") + command + " step a run");
  }
  Check(count("SELECT count(*) FROM steps WHERE event = 'service-in'") == kDevices &&
            count("SELECT count(*) FROM steps WHERE event = 'service-out'") == kDevices,
        "each run between service in and out");
  return count("SELECT count(*) FROM steps");
}

// The 200 runs read back from `history` (with their steps) and stored
// again by the store alone, in this process, into a fresh file: what the
// history costs zmtctl without the devices around it.
double StoreAloneMs(const std::string& history, const std::string& dir) {
  std::vector<zmt::DeviceVerdict> verdicts;
  {
    auto opened = zmt::history::HistoryReader::Open(history);
    auto& reader = std::get<std::unique_ptr<zmt::history::HistoryReader>>(opened);
    zmt::history::RunQuery all;
    all.steps = true;
    reader->ForEach(all, [&](zmt::history::StoredRun&& run) {
      verdicts.push_back(std::move(run.verdict));
      return true;
    });
  }
  Check(verdicts.size() == kDevices, "the 200 runs read back");
  const std::string path = dir + "/store-alone.sqlite3";
  RemoveDatabase(path);
  auto opened = zmt::history::SqliteStore::Open(path);
  auto& store = std::get<std::unique_ptr<zmt::history::SqliteStore>>(opened);
  const double start = NowMs();
  for (const auto& verdict : verdicts) Check(!store->Store(verdict), "the store takes the run");
  const double ms = NowMs() - start;
  store.reset();
  RemoveDatabase(path);
  return ms;
}

// The least any history that keeps each device's run when the device ends
// can cost: 200 commits to a bare SQLite table in the same mode (WAL,
// synchronous=FULL: one flush to the disk a commit), each of a run's bytes.
double DurableCommitsMs(const std::string& dir, std::int64_t bytesPerRun) {
  const std::string path = dir + "/floor.sqlite3";
  RemoveDatabase(path);
  double ms = 0;
  {
    Db db(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    db.Exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; CREATE TABLE t(x BLOB)");
    const std::string insert =
        "BEGIN; INSERT INTO t VALUES(zeroblob(" + std::to_string(bytesPerRun) + ")); COMMIT";
    const double start = NowMs();
    for (int i = 0; i < kDevices; ++i) db.Exec(insert);
    ms = NowMs() - start;
  }
  RemoveDatabase(path);
  return ms;
}

std::string BenchWithHistory(Simulator& sim, const std::string& dir, const std::string& settings,
                             int runs) {
  std::string all = "link,address,label\n";
  for (int i = 0; i < kDevices; ++i) {
    all += "tcp:" + Target(sim.Port() + i) + "," + std::to_string(i) + ",device " +
           std::to_string(i) + "\n";
  }
  const std::string devices = dir + "/devices-200.csv";
  const std::string plan = dir + "/beüzemelés.zmt";
  const std::string history = dir + "/bench.sqlite3";
  WriteFile(devices, all);
  WriteFile(plan, kPlan);
  const auto ctl = [&](const std::string& historyOption) {
    return std::vector<std::string>{
        ZMTCTL_PATH, "--settings", settings, "--history", historyOption,           "--devices",
        devices,     "--script",   plan,     "-j",        std::to_string(kDevices)};
  };
  RemoveDatabase(history);
  RunToEnd(ctl(history));  // a warm page cache for both
  RunToEnd(ctl("off"));
  // The in-process references in each round too, so that all four meet
  // the same load on the disk (its flushes are what the history costs).
  std::vector<double> on, off, storeAlone, floor;
  for (int i = 0; i < runs; ++i) {
    // Alternating which goes first, so a drift in the machine's load
    // falls on both alike.
    for (int k = 0; k < 2; ++k) {
      if ((i + k) % 2 == 0) {
        RemoveDatabase(history);
        on.push_back(RunToEnd(ctl(history)).wallMs);
      } else {
        off.push_back(RunToEnd(ctl("off")).wallMs);
      }
    }
    storeAlone.push_back(StoreAloneMs(history, dir));
    floor.push_back(DurableCommitsMs(dir, 1400));
  }
  const std::int64_t steps = CheckBenchHistory(history);
  {
    Db db(history, SQLITE_OPEN_READWRITE);
    db.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  const std::int64_t bytes = FileBytes(history) + FileBytes(history + "-wal");
  const double ratio = Median(on) / Median(off);
  std::printf("1. the commissioning plan on %d devices (-j %d), history on (a fresh file a run)\n",
              kDevices, kDevices);
  std::printf("   beside off, %d runs of each, alternating, medians\n", runs);
  std::printf("   history on  (ms): %s\n", Joined(on, "%.1f").c_str());
  std::printf("   history off (ms): %s\n", Joined(off, "%.1f").c_str());
  std::printf("   on %.1f ms, off %.1f ms: %.2fx (target <= 1.2x: %s); +%.2f ms a device\n",
              Median(on), Median(off), ratio, ratio <= 1.2 ? "met" : "NOT MET",
              (Median(on) - Median(off)) / kDevices);
  std::printf("   the file after a checkpoint: %lld bytes (with -wal) for %d runs, %lld steps: ",
              static_cast<long long>(bytes), kDevices, static_cast<long long>(steps));
  std::printf("%.0f bytes a step, %.0f a run\n",
              static_cast<double>(bytes) / static_cast<double>(steps),
              static_cast<double>(bytes) / kDevices);
  const double extra = Median(on) - Median(off);
  std::printf("   the same 200 runs stored by SqliteStore alone, in-process (ms): %s\n",
              Joined(storeAlone, "%.1f").c_str());
  std::printf("   200 bare commits of 1400 bytes, WAL, synchronous=FULL (ms)  : %s\n",
              Joined(floor, "%.1f").c_str());
  std::printf("   what the history adds to the run, +%.1f ms; the store alone %.1f ms: %.2fx;\n",
              extra, Median(storeAlone), extra / Median(storeAlone));
  std::printf("   the store alone over the bare commits (%.1f ms): %.2fx\n", Median(floor),
              Median(storeAlone) / Median(floor));
  const double fair = Median(on) / (Median(off) + Median(floor));
  std::printf("   on over off plus the bare commits (%.1f ms), the least a durable history\n",
              Median(off) + Median(floor));
  std::printf("   could take: %.2fx (fair target <= 1.2x: %s)\n", fair,
              fair <= 1.2 ? "met" : "NOT MET");
  return history;
}

// ---- 2. one device's runs in a million -------------------------------------

constexpr int kRunsPerDevice = 4;
constexpr std::int64_t kLookupFirstIdentifier = 900000000;
// 2026-01-01 00:00 UTC; a run every 30 s makes a million about a year.
constexpr std::int64_t kLookupStartMs = 1767225600000;

// A history of `runs` runs copied from the real runs in `source` (their
// links, measurements and steps): each device is visited kRunsPerDevice
// times spread over the year, so its runs lie far apart in the file. One
// transaction, without the journal's syncs; the schema is the store's own.
void BuildHistory(const std::string& source, const std::string& path, std::int64_t runs) {
  RemoveDatabase(path);
  {
    auto opened = zmt::history::SqliteStore::Open(path);
    if (!std::holds_alternative<std::unique_ptr<zmt::history::SqliteStore>>(opened)) {
      Fail("the store cannot make " + path);
    }
  }
  const std::string n = std::to_string(runs);
  const std::string devices = std::to_string(runs / kRunsPerDevice);
  Db db(path, SQLITE_OPEN_READWRITE);
  db.Exec("PRAGMA journal_mode = DELETE; PRAGMA synchronous = OFF; PRAGMA cache_size = -262144");
  db.Exec("ATTACH DATABASE '" + source + "' AS src");
  db.Exec("BEGIN");
  db.Exec(
      "CREATE TEMP TABLE model(k INTEGER PRIMARY KEY, id INTEGER);"
      "INSERT INTO model(k, id) SELECT row_number() OVER (ORDER BY id) - 1, id FROM src.runs;");
  const std::string models = std::to_string(db.Integer("SELECT count(*) FROM temp.model"));
  db.Exec(
      "CREATE TEMP TABLE copies(r INTEGER PRIMARY KEY, model INTEGER);"
      "WITH RECURSIVE n(r) AS (SELECT 0 UNION ALL SELECT r + 1 FROM n WHERE r + 1 < " +
      n + ") INSERT INTO copies SELECT r, model.id FROM n JOIN model ON model.k = r % " + models);
  db.Exec(
      "INSERT INTO runs(id, station, identifier, link, start_ms, end_ms, label, address, "
      "operator, plan, plan_hash, outcome, omitted_steps, omitted_measurements, synced) "
      "SELECT c.r + 1, s.station, CAST(" +
      std::to_string(kLookupFirstIdentifier) + " + c.r % " + devices + " AS TEXT), s.link, " +
      std::to_string(kLookupStartMs) + " + c.r * 30000, " + std::to_string(kLookupStartMs) +
      " + c.r * 30000 + s.end_ms - s.start_ms, s.label, s.address, s.operator, s.plan, "
      "s.plan_hash, s.outcome, s.omitted_steps, s.omitted_measurements, s.synced "
      "FROM copies c JOIN src.runs s ON s.id = c.model ORDER BY c.r");
  db.Exec(
      "INSERT INTO measurements SELECT c.r + 1, m.seq, m.pass, m.line, m.name, m.unit, m.source, "
      "m.value, m.low, m.high, m.outcome, m.detail FROM copies c "
      "JOIN src.measurements m ON m.run_id = c.model ORDER BY c.r, m.seq");
  db.Exec(
      "INSERT INTO steps SELECT c.r + 1, t.seq, t.pass, t.line, t.event, t.command, t.answer, "
      "t.expect, t.verdict, t.detail, t.elapsed_ms, t.raw_hex FROM copies c "
      "JOIN src.steps t ON t.run_id = c.model ORDER BY c.r, t.seq");
  db.Exec("INSERT OR REPLACE INTO meta(key, value) VALUES('bench_runs', '" + n + "')");
  db.Exec(
      "INSERT OR REPLACE INTO meta(key, value) "
      "VALUES('bench_plan', (SELECT plan_hash FROM src.runs LIMIT 1))");
  db.Exec("COMMIT");
  db.Exec("DETACH DATABASE src");
  db.Exec("PRAGMA journal_mode = WAL");
}

// The file at `path` with `runs` runs, built unless a complete one is there.
void EnsureHistory(const std::string& source, const std::string& path, std::int64_t runs) {
  if (FileBytes(path) > 0) {
    // Complete, of this schema's version, and copied from runs of this plan.
    Db db(path);
    db.Exec("ATTACH DATABASE '" + source + "' AS src");
    if (db.Integer("SELECT value FROM meta WHERE key = 'bench_runs'") == runs &&
        db.Integer("SELECT max(id) FROM runs") == runs &&
        db.Integer("SELECT value FROM meta WHERE key = 'schema_version'") ==
            zmt::history::kSqliteSchemaVersion &&
        db.Integer("SELECT count(*) FROM meta WHERE key = 'bench_plan' AND "
                   "value = (SELECT plan_hash FROM src.runs LIMIT 1)") == 1) {
      return;
    }
  }
  const double start = NowMs();
  const std::string building = path + ".part";
  BuildHistory(source, building, runs);
  if (std::rename(building.c_str(), path.c_str()) != 0) Fail("cannot rename " + building);
  std::printf("   (built %s: %lld runs in %.1f s, %.0f MB)\n", path.c_str(),
              static_cast<long long>(runs), (NowMs() - start) / 1e3,
              static_cast<double>(FileBytes(path)) / 1e6);
}

std::string LookupIdentifier(std::int64_t runs, int j) {
  const std::int64_t devices = runs / kRunsPerDevice;
  return std::to_string(kLookupFirstIdentifier + (static_cast<std::int64_t>(j) * 7919) % devices);
}

// One lookup as the history window makes it: the file opened, the
// device's runs with their measurements read, the file closed.
double ReaderLookupMs(const std::string& path, const std::string& identifier) {
  const double start = NowMs();
  auto opened = zmt::history::HistoryReader::Open(path);
  auto* reader = std::get_if<std::unique_ptr<zmt::history::HistoryReader>>(&opened);
  if (reader == nullptr) Fail("HistoryReader cannot open " + path);
  auto read = (*reader)->RunsOf(identifier);
  reader->reset();
  const double ms = NowMs() - start;
  const auto* runs = std::get_if<std::vector<zmt::history::StoredRun>>(&read);
  Check(runs != nullptr && runs->size() == kRunsPerDevice,
        "the lookup of " + identifier + " returns its " + std::to_string(kRunsPerDevice) + " runs");
  std::int64_t previous = 0;
  for (const auto& run : *runs) {
    Check(run.verdict.identifier == identifier, "a run of " + identifier + " only");
    Check(run.verdict.startMs > previous, "the runs oldest first");
    Check(run.verdict.measurements.size() == kPlanMeasurements, "each run with its measurements");
    previous = run.verdict.startMs;
  }
  return ms;
}

// `zmtctl history ID`, the operator's view, with its output checked.
double ProcessLookupMs(const std::string& dir, const std::string& settings, const std::string& path,
                       const std::string& identifier) {
  const std::string outPath = dir + "/history-out.txt";
  const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0) Fail("cannot write " + outPath);
  const double start = NowMs();
  const Finished f = Wait(
      Spawn({ZMTCTL_PATH, "history", identifier, "--history", path, "--settings", settings}, out),
      start);
  ::close(out);
  Check(WIFEXITED(f.status) && WEXITSTATUS(f.status) == 0, "zmtctl history ends with 0");
  std::ifstream file(outPath);
  std::string line;
  int runs = 0;
  while (std::getline(file, line)) runs += line.find("| " + identifier + " (") != std::string::npos;
  Check(runs == kRunsPerDevice, "zmtctl history lists the device's runs");
  return f.wallMs;
}

double ScanMs(const std::string& path, const std::string& identifier) {
  Db db(path);
  const double start = NowMs();
  const std::int64_t found =
      db.Integer("SELECT count(*) FROM runs NOT INDEXED WHERE identifier = ?", identifier);
  const double ms = NowMs() - start;
  Check(found == kRunsPerDevice, "the scan finds the device's runs");
  return ms;
}

void LookupInMillion(const std::string& source, const std::string& dir, const std::string& cache,
                     const std::string& settings, std::int64_t bigRuns, int lookups,
                     int processRuns) {
  constexpr std::int64_t kSmallRuns = 1000;
  const std::string big = cache + "/history-" + std::to_string(bigRuns) + ".sqlite3";
  const std::string small = dir + "/history-1000.sqlite3";
  std::printf("2. one device's %d runs looked up among %lld, beside among %lld\n", kRunsPerDevice,
              static_cast<long long>(bigRuns), static_cast<long long>(kSmallRuns));
  std::fflush(stdout);
  EnsureHistory(source, big, bigRuns);
  BuildHistory(source, small, kSmallRuns);
  {
    auto opened = zmt::history::HistoryReader::Open(big);
    auto& reader = std::get<std::unique_ptr<zmt::history::HistoryReader>>(opened);
    zmt::history::RunQuery query;
    query.identifier = LookupIdentifier(bigRuns, 1);
    Check(reader->QueryPlan(query).find("runs_by_identifier") != std::string::npos,
          "the lookup uses the identifier's index");
  }
  ReaderLookupMs(big, LookupIdentifier(bigRuns, 0));  // the file's first pages in the cache
  ReaderLookupMs(small, LookupIdentifier(kSmallRuns, 0));
  std::vector<double> inBig, inSmall;
  for (int j = 1; j <= lookups; ++j) {
    inBig.push_back(ReaderLookupMs(big, LookupIdentifier(bigRuns, j)));
    inSmall.push_back(ReaderLookupMs(small, LookupIdentifier(kSmallRuns, j)));
  }
  std::vector<double> processBig, processSmall, scans;
  for (int j = 1; j <= processRuns; ++j) {
    processBig.push_back(ProcessLookupMs(dir, settings, big, LookupIdentifier(bigRuns, j)));
    processSmall.push_back(ProcessLookupMs(dir, settings, small, LookupIdentifier(kSmallRuns, j)));
  }
  for (int j = 1; j <= std::max(3, processRuns / 3); ++j) {
    scans.push_back(ScanMs(big, LookupIdentifier(bigRuns, j)));
  }
  const double reader = Median(inBig);
  std::printf("   HistoryReader, open + RunsOf + close, %d devices, medians:\n", lookups);
  std::printf("     among %lld: %.3f ms (target <= 20 ms: %s); among %lld: %.3f ms: %.2fx\n",
              static_cast<long long>(bigRuns), reader, reader <= 20 ? "met" : "NOT MET",
              static_cast<long long>(kSmallRuns), Median(inSmall), reader / Median(inSmall));
  std::printf("     slowest: %.3f ms and %.3f ms\n", *std::max_element(inBig.begin(), inBig.end()),
              *std::max_element(inSmall.begin(), inSmall.end()));
  std::printf("   zmtctl history ID, the whole process, %d runs of each (ms):\n", processRuns);
  std::printf("     among %lld: %s\n", static_cast<long long>(bigRuns),
              Joined(processBig, "%.1f").c_str());
  std::printf("     among %lld: %s\n", static_cast<long long>(kSmallRuns),
              Joined(processSmall, "%.1f").c_str());
  std::printf("     medians %.1f ms and %.1f ms: %.2fx\n", Median(processBig), Median(processSmall),
              Median(processBig) / Median(processSmall));
  std::printf("   the same device's runs without the index (NOT INDEXED, count only): %.1f ms,\n",
              Median(scans));
  std::printf("     %.0fx the whole indexed lookup\n", Median(scans) / reader);
}

// ---- 3. memory over a long run ----------------------------------------------

// zmtctl's VmHWM, or 0 while the child has not yet become zmtctl: between
// the fork and the exec it is a copy of this program, and shows this
// program's peak.
long VmHwmKb(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  if (!std::getline(comm, name) || name != "zmtctl") return 0;
  std::ifstream file("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

struct Peak {
  long kb = 0;  // the last VmHWM read while it ran
  int samples = 0;
  double wallMs = 0;
};

// zmtctl's VmHWM read every 10 ms until it ends. Once it has ended, /proc
// no longer shows its memory, so the last few milliseconds are not seen;
// wait4's ru_maxrss would see them but is no help here: Linux carries the
// peak of the process before the exec over, and that is this program's.
Peak LongRun(const std::vector<std::string>& args) {
  const double start = NowMs();
  const pid_t pid = Spawn(args, -1, true);
  Peak peak;
  int status = 0;
  for (;;) {
    const long sampled = VmHwmKb(pid);
    peak.samples += sampled > 0;
    peak.kb = std::max(peak.kb, sampled);
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) Fail("waitpid failed");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  peak.wallMs = NowMs() - start;
  Check(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the long run ends with 0");
  return peak;
}

void MemoryOverLongRun(const std::string& dir, const std::string& settings,
                       const std::vector<long>& passes, int rounds) {
  Simulator sim({"--port", "0", "--no-pty"});
  if (sim.Port() == 0) Fail("zmtsim did not start");
  const std::string history = dir + "/long.sqlite3";
  std::vector<std::vector<double>> sampled(passes.size()), wall(passes.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t p = 0; p < passes.size(); ++p) {
      RemoveDatabase(history);
      const Peak peak =
          LongRun({ZMTCTL_PATH, "--settings", settings, "--history", history, "--address", "0",
                   "--tcp", Target(sim.Port()), "--repeat", std::to_string(passes[p]), "VDD"});
      Check(peak.kb > 0, "zmtctl's VmHWM read from /proc while it ran");
      Db db(history);
      Check(db.Integer("SELECT count(*) FROM runs") == 1, "the long run stored as one run");
      const std::int64_t kept = db.Integer("SELECT count(*) FROM steps WHERE command = ':VDD;'");
      const std::int64_t omitted = db.Integer("SELECT omitted_steps FROM runs");
      Check(kept > 0 && kept <= passes[p] && kept + omitted >= passes[p],
            "every pass of VDD kept or counted as omitted");
      sampled[p].push_back(static_cast<double>(peak.kb) / 1024);
      wall[p].push_back(peak.wallMs / 1e3);
    }
  }
  std::printf("3. zmtctl --repeat N VDD on one device, history on, %d rounds, medians\n", rounds);
  for (std::size_t p = 0; p < passes.size(); ++p) {
    std::printf("   N=%-7ld VmHWM %.1f MB (runs: %s MB); %.1f s\n", passes[p], Median(sampled[p]),
                Joined(sampled[p], "%.1f").c_str(), Median(wall[p]));
  }
  for (std::size_t p = 1; p < passes.size(); ++p) {
    std::printf("   peak at N=%ld over N=%ld: %.2fx\n", passes[p], passes[p - 1],
                Median(sampled[p]) / Median(sampled[p - 1]));
  }
}

std::string& Scratch() {
  static std::string folder;
  return folder;
}

std::string CacheFolder() {
  if (const char* named = std::getenv("ZMT_BENCH_CACHE"); named != nullptr && *named != '\0') {
    return named;
  }
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/zmt_commissioning_bench";
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = bench::CheckMode(argc, argv);
  const int runs = check ? 1 : argc > 1 ? std::atoi(argv[1]) : 9;
  if (runs < 1) {
    std::fprintf(stderr, "usage: commissioning_bench [runs | --check]\n");
    return 64;
  }
  ::signal(SIGPIPE, SIG_IGN);
  char dirTemplate[] = "/tmp/commissioning_bench.XXXXXX";
  if (::mkdtemp(dirTemplate) == nullptr) Fail("mkdtemp failed");
  const std::string dir = dirTemplate;
  Scratch() = dir;  // removed however the program ends
  std::atexit([] { std::filesystem::remove_all(Scratch()); });
  const std::string settings = dir + "/empty.ini";
  WriteFile(settings, "");
  // Every zmtctl here names its history; should one still reach for the
  // user's default file, it finds this empty folder instead, and the
  // check below says so.
  const std::string userData = dir + "/xdg-data";
  ::mkdir(userData.c_str(), 0700);
  ::setenv("XDG_DATA_HOME", userData.c_str(), 1);

  std::printf("commissioning benchmarks%s (%u x %s)\n", check ? " (--check: small sizes)" : "",
              std::thread::hardware_concurrency(),
              bench::FirstLineOf("/proc/cpuinfo", "model name").c_str());
  std::printf("  load average before: %s\n", bench::LoadAverage().c_str());
  std::unique_ptr<Simulator> farm;
  for (const char* base : {"0", "20000", "21000", "22000", "23000", "24000"}) {
    farm = std::make_unique<Simulator>(
        std::vector<std::string>{"--devices", std::to_string(kDevices), "--port", base});
    if (farm->Port() != 0) break;
  }
  if (farm->Port() == 0) Fail("zmtsim found no 200 free ports");
  std::fflush(stdout);
  const std::string source = BenchWithHistory(*farm, dir, settings, runs);
  farm.reset();
  std::fflush(stdout);
  std::string cache = check ? dir : CacheFolder();
  std::filesystem::create_directories(cache);
  LookupInMillion(source, dir, cache, settings, check ? 20000 : 1000000, check ? 10 : 200,
                  check ? 2 : 15);
  std::fflush(stdout);
  MemoryOverLongRun(dir, settings,
                    check ? std::vector<long>{300} : std::vector<long>{1000, 10000, 100000},
                    check ? 1 : 3);
  Check(EmptyFolder(userData), "nothing written to the user's data folder");
  std::printf("  load average after: %s\n", bench::LoadAverage().c_str());
  return 0;
}
