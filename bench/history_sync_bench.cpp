// The sync of 10 000 waiting runs to the factory's PostgreSQL server (Google
// Benchmark), on a server of its own that tests/support/with_postgres.sh
// makes in a temporary folder (the program starts itself through it).
// Reference beside it: the same runs, one transaction each. Each run is a
// commissioning run's size: 4 measurements and 8 steps. A measurement, not
// a test; `history_sync_bench --check` syncs 300 runs both ways and asserts
// that the server holds each run with its measurements and steps.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "check_or_benchmark.h"
#include "history/delivery.h"
#include "history/memory_outbox.h"
#include "history/server_connection.h"

namespace {

using namespace zmt;

constexpr int kRuns = 10000;

std::string ServerUri() {
  const char* uri = std::getenv("ZMT_TEST_POSTGRES_URI");
  return uri == nullptr ? "" : uri;
}

// An empty database for one sync; its URI.
std::string FreshDatabase() {
  auto opened = history::ServerConnection::Open(ServerUri(), {});
  auto& admin = *std::get<std::unique_ptr<history::ServerConnection>>(opened);
  admin.Run("DROP DATABASE IF EXISTS sync_bench");
  admin.Run("CREATE DATABASE sync_bench");
  std::string uri = ServerUri();
  uri.replace(uri.find("/postgres?"), 10, "/sync_bench?");
  return uri;
}

DeviceVerdict CommissioningRun(int n) {
  DeviceVerdict run;
  run.identifier = std::to_string(100000 + n);
  run.link = "tcp:10.0.0." + std::to_string(n % 200) + ":4001";
  run.label = "Pad " + std::to_string(n % 16);
  run.address = 7;
  run.station = "Állomás 3";
  run.operatorName = "Kovács Éva";
  run.plan = "Beüzemelés";
  run.planHash = std::string(64, 'c');
  run.startMs = 1765000000000 + n * 4000LL;
  run.endMs = run.startMs + 3500;
  for (const char* name : {"Tápfeszültség", "Adóteljesítmény", "Frekvencia", "Zaj"}) {
    run.measurements.push_back(
        {name, "V", MeasurementSource::Device, 3.31, 3.0, 3.6, Outcome::Pass, "", 4, 1});
  }
  for (int i = 0; i < 8; ++i) {
    Record step;
    step.command = "GP";
    step.raw = "GP=0A;07;434,7";
    step.answer = "cím 7, 434,7 MHz";
    step.elapsedMs = 40 + i;
    step.line = i + 1;
    run.steps.push_back(step);
  }
  return run;
}

void Fill(test_support::MemoryOutbox& outbox, int runs) {
  for (int n = 0; n < runs; ++n) outbox.Add(CommissioningRun(n));
}

double referenceSeconds = 0;

void Sync(benchmark::State& state, std::size_t batch) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string uri = FreshDatabase();
    test_support::MemoryOutbox outbox;
    Fill(outbox, kRuns);
    state.ResumeTiming();
    const auto started = std::chrono::steady_clock::now();
    const history::DeliveryReport report = history::DeliverWaiting(outbox, uri, {}, batch);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (report.failure || report.delivered != kRuns) {
      state.SkipWithError(report.failure.value_or("not every run was delivered").c_str());
      return;
    }
    state.counters["runs_per_s"] = kRuns / seconds;
    if (batch == 1) {
      referenceSeconds = seconds;
    } else if (referenceSeconds > 0) {
      // Above 1: the batched sync is that many times faster than the reference.
      state.counters["ratio"] = referenceSeconds / seconds;
    }
  }
}

// The rows of `table` in the database at `uri`; -1 when they cannot be counted.
long Count(const std::string& uri, const std::string& table) {
  auto opened = history::ServerConnection::Open(uri, {});
  auto* connection = std::get_if<std::unique_ptr<history::ServerConnection>>(&opened);
  if (connection == nullptr) return -1;
  auto rows = (*connection)->Run("SELECT count(*) FROM " + table);
  const auto* found = std::get_if<history::ServerRows>(&rows);
  if (found == nullptr || found->empty() || found->front().empty() || !found->front().front()) {
    return -1;
  }
  return std::atol(found->front().front()->c_str());
}

// Each sync as timed, small: the server must hold every run whole.
void CheckSync(std::size_t batch) {
  constexpr int kCheckRuns = 300;
  const std::string uri = FreshDatabase();
  test_support::MemoryOutbox outbox;
  Fill(outbox, kCheckRuns);
  const history::DeliveryReport report = history::DeliverWaiting(outbox, uri, {}, batch);
  const std::string in = " (batch " + std::to_string(batch) + ")";
  bench::Check(!report.failure && report.delivered == kCheckRuns, "every run delivered" + in);
  bench::Check(Count(uri, "runs") == kCheckRuns, "the server holds every run" + in);
  bench::Check(Count(uri, "measurements") == 4L * kCheckRuns, "with its measurements" + in);
  bench::Check(Count(uri, "steps") == 8L * kCheckRuns, "and its steps" + in);
}

void CheckSyncs() {
  CheckSync(1);
  CheckSync(history::kDeliveryBatch);
}

}  // namespace

BENCHMARK_CAPTURE(Sync, OneTransactionEach_reference, 1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sync, Batched, zmt::history::kDeliveryBatch)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (ServerUri().empty()) {
    // A server of its own, for as long as this program runs.
    std::vector<char*> args = {const_cast<char*>("bash"), const_cast<char*>(WITH_POSTGRES_PATH)};
    args.insert(args.end(), argv, argv + argc);
    args.push_back(nullptr);
    ::execvp("bash", args.data());
    return 1;
  }
  return bench::CheckOrBenchmark(argc, argv, CheckSyncs, "the server holds every run, both ways");
}
