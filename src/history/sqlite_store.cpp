/*
 * Writes finished device verdicts into the SQLite history and serves the runs still to be
 * delivered. Store puts one run with its measurements and steps into a single transaction through
 * Insert. That run starts with synced at 0, so Waiting returns it with its local id until
 * Delivered is called with that id. The public operations do their database work inside
 * WithinBound and turn a failing SQLite code into a HistoryError, which Store returns and the
 * outbox methods throw as HistoryFailure.
 */
#include "history/sqlite_store.h"

#include "history/stored_run.h"
#include "record/record_format.h"

namespace zmt::history {
namespace {

// These words go into measurements.source. ReadMeasurements compares against "operator" and takes
// everything else as Device, so changing that word here alone would turn operator values into
// device values on reading.
const char* SourceKey(MeasurementSource source) {
  return source == MeasurementSource::Operator ? "operator" : "device";
}

// Steps a statement that writes; SQLITE_OK when it did.
int Done(SqliteStatement& statement) {
  // The step's code is kept before Reset, so the caller sees why the write failed. Reset has to
  // come before the next row's Bind, because SQLite refuses to bind to a statement that has been
  // stepped and not reset.
  const int code = statement.Step();
  statement.Reset();
  return code == SQLITE_DONE ? SQLITE_OK : code;
}

}  // namespace

SqliteStore::SqliteStore(std::unique_ptr<SqliteDatabase> database)
    : database_(std::move(database)) {}

SqliteStore::Opened SqliteStore::Open(const std::string& path, std::int64_t busyBoundMs) {
  auto opened = SqliteDatabase::Open(path, SqliteDatabase::Access::Write, busyBoundMs);
  if (auto* error = std::get_if<HistoryError>(&opened)) return *error;
  return std::unique_ptr<SqliteStore>(
      new SqliteStore(std::get<std::unique_ptr<SqliteDatabase>>(std::move(opened))));
}

// A second run with the same station, identifier, link and start_ms breaks the table's UNIQUE
// rule. Insert then fails, the transaction is rolled back and the caller gets the error, while the
// first run stays as it was.
std::optional<HistoryError> SqliteStore::Store(const DeviceVerdict& verdict) {
  const int code = database_->WithinBound([&] {
    // IMMEDIATE: the write lock is taken at the start, so a transaction
    // never meets another writer halfway and every wait happens here.
    int step = database_->Exec("BEGIN IMMEDIATE");
    // No transaction was opened here, so there is nothing to roll back.
    if (step != SQLITE_OK) return step;
    step = Insert(verdict);
    if (step == SQLITE_OK) step = database_->Exec("COMMIT");
    // Reached by a failed COMMIT as well as a failed Insert. The rollback's own result is dropped
    // so that the first failure is the one reported.
    if (step != SQLITE_OK) database_->Exec("ROLLBACK");
    return step;
  });
  if (code != SQLITE_OK) return database_->ErrorOf(code);
  return std::nullopt;
}

// Must run inside the caller's transaction: it returns at the first failing statement and leaves
// the rows already written for the caller to undo.
int SqliteStore::Insert(const DeviceVerdict& v) {
  sqlite3* db = database_->Handle();
  SqliteStatement run(db,
                      "INSERT INTO runs(station, identifier, link, start_ms, end_ms, label, "
                      "address, operator, plan, plan_hash, outcome, omitted_steps, "
                      "omitted_measurements) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)");
  if (run.PrepareCode() != SQLITE_OK) return run.PrepareCode();
  run.Bind(1, v.station);
  run.Bind(2, v.identifier);
  run.Bind(3, v.link);
  run.Bind(4, v.startMs);
  run.Bind(5, v.endMs);
  run.Bind(6, v.label);
  run.Bind(7, std::int64_t{v.address});
  run.Bind(8, v.operatorName);
  run.Bind(9, v.plan);
  run.Bind(10, v.planHash);
  run.Bind(11, std::string(OutcomeKey(v.outcome)));
  run.Bind(12, static_cast<std::int64_t>(v.omittedSteps));
  run.Bind(13, static_cast<std::int64_t>(v.omittedMeasurements));
  if (const int code = Done(run); code != SQLITE_OK) return code;
  // Read before the measurements go in, since each of those inserts also changes the connection's
  // last rowid.
  const std::int64_t runId = sqlite3_last_insert_rowid(db);

  SqliteStatement measurement(db,
                              "INSERT INTO measurements(run_id, seq, pass, line, name, unit, "
                              "source, value, low, high, outcome, detail) "
                              "VALUES(?,?,?,?,?,?,?,?,?,?,?,?)");
  if (measurement.PrepareCode() != SQLITE_OK) return measurement.PrepareCode();
  std::int64_t seq = 0;
  for (const Measurement& m : v.measurements) {
    measurement.Bind(1, runId);
    // seq counts from 1 in the verdict's own order. It completes the primary key with run_id, and
    // reading sorts by it.
    measurement.Bind(2, ++seq);
    measurement.Bind(3, std::int64_t{m.pass});
    measurement.Bind(4, std::int64_t{m.line});
    measurement.Bind(5, m.name);
    measurement.Bind(6, m.unit);
    measurement.Bind(7, std::string(SourceKey(m.source)));
    measurement.Bind(8, m.value);
    measurement.Bind(9, m.low);
    measurement.Bind(10, m.high);
    measurement.Bind(11, std::string(OutcomeKey(m.outcome)));
    measurement.Bind(12, m.detail);
    if (const int code = Done(measurement); code != SQLITE_OK) return code;
  }

  SqliteStatement step(db,
                       "INSERT INTO steps(run_id, seq, pass, line, event, command, answer, "
                       "expect, verdict, detail, elapsed_ms, raw_hex) "
                       "VALUES(?,?,?,?,?,?,?,?,?,?,?,?)");
  if (step.PrepareCode() != SQLITE_OK) return step.PrepareCode();
  // Steps are numbered from 1 again; they have their own table, so their keys cannot clash with
  // the measurements'.
  seq = 0;
  for (const Record& r : v.steps) {
    step.Bind(1, runId);
    step.Bind(2, ++seq);
    step.Bind(3, std::int64_t{r.pass});
    step.Bind(4, std::int64_t{r.line});
    step.Bind(5, std::string(EventKey(r.event)));
    step.Bind(6, r.command);
    step.Bind(7, r.answer);
    step.Bind(8, r.expect);
    step.Bind(9, std::string(VerdictKey(r.verdict)));
    step.Bind(10, r.detail);
    step.Bind(11, r.elapsedMs);
    // The access code's bytes stay masked here as in every record.
    step.Bind(12, RawHexShown(r));
    if (const int code = Done(step); code != SQLITE_OK) return code;
  }
  return SQLITE_OK;
}

std::vector<std::pair<std::int64_t, DeviceVerdict>> SqliteStore::Waiting(std::size_t limit) {
  std::vector<std::pair<std::int64_t, DeviceVerdict>> waiting;
  const int code = database_->WithinBound([&] {
    // Emptied at the start of the work, so running it again would not list a run twice.
    waiting.clear();
    RunQuery query;
    // This also makes ReadRuns sort by local id, so a small limit takes the earliest stored runs
    // first.
    query.waitingOnly = true;
    query.steps = true;
    query.limit = limit;
    return ReadRuns(*database_, query, [&](StoredRun&& run) {
      waiting.emplace_back(run.id, std::move(run.verdict));
      return true;
    });
  });
  if (code != SQLITE_OK) throw HistoryFailure(database_->ErrorOf(code));
  return waiting;
}

// Marks all the ids in one transaction or none of them. An id that matches no row updates nothing
// and is no error, and repeating an id does no harm.
void SqliteStore::Delivered(const std::vector<std::int64_t>& ids) {
  const int code = database_->WithinBound([&] {
    int step = database_->Exec("BEGIN IMMEDIATE");
    if (step != SQLITE_OK) return step;
    SqliteStatement mark(database_->Handle(), "UPDATE runs SET synced = 1 WHERE id = ?");
    step = mark.PrepareCode();
    // A failed prepare is already in step, so the loop is skipped and control goes straight to the
    // rollback.
    for (std::size_t i = 0; step == SQLITE_OK && i < ids.size(); ++i) {
      mark.Bind(1, ids[i]);
      step = Done(mark);
    }
    if (step == SQLITE_OK) step = database_->Exec("COMMIT");
    if (step != SQLITE_OK) database_->Exec("ROLLBACK");
    return step;
  });
  if (code != SQLITE_OK) throw HistoryFailure(database_->ErrorOf(code));
}

std::size_t SqliteStore::WaitingCount() {
  std::size_t count = 0;
  const int code = database_->WithinBound([&] {
    SqliteStatement query(database_->Handle(), "SELECT count(*) FROM runs WHERE synced = 0");
    if (query.PrepareCode() != SQLITE_OK) return query.PrepareCode();
    const int step = query.Step();
    // count(*) yields one row even for an empty table, so anything but SQLITE_ROW is a failure.
    if (step != SQLITE_ROW) return step;
    count = static_cast<std::size_t>(query.Integer(0));
    return SQLITE_OK;
  });
  if (code != SQLITE_OK) throw HistoryFailure(database_->ErrorOf(code));
  return count;
}

}  // namespace zmt::history
