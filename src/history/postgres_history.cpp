/*
 * Writes a bench's runs into the shared PostgreSQL database. Open connects and then has MakeSchema
 * create or check the tables, so a caller gets an object only when the schema is one this code
 * knows. Deliver puts a batch into one transaction and calls StoreRun for each run, which inserts
 * the run's row and uses the id it gets back for the measurements and steps. The statements share
 * one connection and depend on its open transaction, so other work must not be mixed in between
 * them.
 */
#include "history/postgres_history.h"

#include <charconv>
#include <cmath>

#include "core/integer_text.h"
#include "core/utf8.h"
#include "history/server_texts.h"
#include "record/record_format.h"

namespace zmt::history {
namespace {

// Two benches that meet an empty server at once create the tables once:
// the second waits on this lock for the first's commit, then finds them.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(7405173)";

// The order matters: measurements and steps refer to runs, so runs has to exist first. The version
// row must agree with kServerSchemaVersion, or the next Open would refuse the tables this one
// made.
constexpr const char* kSchema[] = {
    "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE runs ("
    " id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
    " station TEXT NOT NULL, identifier TEXT NOT NULL, link TEXT NOT NULL,"
    " start_ms BIGINT NOT NULL, end_ms BIGINT NOT NULL, label TEXT NOT NULL,"
    " address INTEGER NOT NULL, operator TEXT NOT NULL, plan TEXT NOT NULL,"
    " plan_hash TEXT NOT NULL, outcome TEXT NOT NULL,"
    " omitted_steps BIGINT NOT NULL, omitted_measurements BIGINT NOT NULL,"
    " UNIQUE (station, identifier, link, start_ms))",
    "CREATE INDEX runs_identifier_start ON runs (identifier, start_ms)",
    "CREATE INDEX runs_start ON runs (start_ms)",
    "CREATE TABLE measurements ("
    " run_id BIGINT NOT NULL REFERENCES runs (id) ON DELETE CASCADE,"
    " seq INTEGER NOT NULL, pass INTEGER NOT NULL, line INTEGER NOT NULL,"
    " name TEXT NOT NULL, unit TEXT NOT NULL, source TEXT NOT NULL,"
    " value DOUBLE PRECISION, low DOUBLE PRECISION, high DOUBLE PRECISION,"
    " outcome TEXT NOT NULL, detail TEXT NOT NULL, PRIMARY KEY (run_id, seq))",
    "CREATE TABLE steps ("
    " run_id BIGINT NOT NULL REFERENCES runs (id) ON DELETE CASCADE,"
    " seq INTEGER NOT NULL, pass INTEGER NOT NULL, line INTEGER NOT NULL,"
    " event TEXT NOT NULL, command TEXT NOT NULL, answer TEXT NOT NULL,"
    " expect TEXT NOT NULL, verdict TEXT NOT NULL, detail TEXT NOT NULL,"
    " elapsed_ms BIGINT NOT NULL, raw_hex TEXT, PRIMARY KEY (run_id, seq))",
    "INSERT INTO meta (key, value) VALUES ('schema_version', '1')",
};

// RETURNING gives a row only when one was inserted; on a conflict DO NOTHING yields none, and
// StoreRun reads that as a run already held.
constexpr const char* kInsertRun =
    "INSERT INTO runs (station, identifier, link, start_ms, end_ms, label, address, operator,"
    " plan, plan_hash, outcome, omitted_steps, omitted_measurements)"
    " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13)"
    " ON CONFLICT (station, identifier, link, start_ms) DO NOTHING RETURNING id";
constexpr const char* kInsertMeasurements =
    "INSERT INTO measurements (run_id, seq, pass, line, name, unit, source, value, low, high,"
    " outcome, detail) VALUES ";
constexpr const char* kInsertSteps =
    "INSERT INTO steps (run_id, seq, pass, line, event, command, answer, expect, verdict, detail,"
    " elapsed_ms, raw_hex) VALUES ";
// Both child tables take 12 columns, in the order AddMeasurement and AddStep push them. A full
// statement thus carries 1000 * 12 = 12000 parameters.
constexpr std::size_t kRowColumns = 12;
// Rows a statement carries: the protocol allows 65535 parameters.
constexpr std::size_t kRowsAStatement = 1000;

std::string Number(std::int64_t value) { return DecimalText64(value); }

// The value as PostgreSQL reads a DOUBLE PRECISION back to the same bits.
std::optional<std::string> Number(const std::optional<double>& value) {
  if (!value) return std::nullopt;
  if (std::isnan(*value)) return "NaN";
  if (std::isinf(*value)) return *value > 0 ? "Infinity" : "-Infinity";
  // Without a precision, to_chars writes the shortest text that reads back as the same double, 0.1
  // as "0.1". That takes at most 24 characters, so the buffer cannot run out and the error code is
  // not looked at.
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, *value).ptr;
  return std::string(text, end);
}

// "($1, $2, ...), ($13, ...)" for `rows` rows of kRowColumns.
std::string Placeholders(std::size_t rows) {
  std::string text;
  for (std::size_t row = 0; row < rows; ++row) {
    text += row == 0 ? "(" : ", (";
    for (std::size_t column = 0; column < kRowColumns; ++column) {
      // Numbers run on across rows because the parameters form one flat list: row 1, column 0
      // gives 1 * 12 + 0 + 1 = $13.
      text += (column == 0 ? "$" : ", $") +
              Number(static_cast<std::int64_t>(row * kRowColumns + column + 1));
    }
    text += ")";
  }
  return text;
}

void AddMeasurement(ServerParams& params, const std::string& runId, std::size_t seq,
                    const Measurement& m) {
  params.insert(params.end(),
                {runId, Number(static_cast<std::int64_t>(seq)), Number(m.pass), Number(m.line),
                 ServerText(m.name), ServerText(m.unit),
                 m.source == MeasurementSource::Operator ? "operator" : "device", Number(m.value),
                 Number(m.low), Number(m.high), OutcomeKey(m.outcome), ServerText(m.detail)});
}

void AddStep(ServerParams& params, const std::string& runId, std::size_t seq, const Record& r) {
  params.insert(params.end(), {runId, Number(static_cast<std::int64_t>(seq)), Number(r.pass),
                               Number(r.line), EventKey(r.event), ServerText(r.command),
                               ServerText(r.answer), ServerText(r.expect), VerdictKey(r.verdict),
                               ServerText(r.detail), Number(r.elapsedMs), RawHexShown(r)});
}

// Inserts `items` as rows of kRowColumns, kRowsAStatement at a time.
template <typename Item, typename Add>
std::optional<ServerFailure> InsertRows(ServerConnection& connection, const char* insert,
                                        const std::vector<Item>& items, const std::string& runId,
                                        Add add) {
  // With 2500 items this sends 1000, 1000 and 500 rows; with none it sends nothing, as an empty
  // VALUES list would be a syntax error. seq is i + 1 over the whole list, so the second statement
  // starts at 1001 and the key (run_id, seq) stays unique.
  for (std::size_t first = 0; first < items.size(); first += kRowsAStatement) {
    const std::size_t count = std::min(kRowsAStatement, items.size() - first);
    ServerParams params;
    params.reserve(count * kRowColumns);
    for (std::size_t i = first; i < first + count; ++i) add(params, runId, i + 1, items[i]);
    auto done = connection.Run(insert + Placeholders(count), params);
    if (auto* failure = std::get_if<ServerFailure>(&done)) return *failure;
  }
  return std::nullopt;
}

std::optional<std::string> FirstValue(const ServerRows& rows) {
  if (rows.empty() || rows.front().empty()) return std::nullopt;
  return rows.front().front();
}

}  // namespace

std::variant<std::unique_ptr<PostgresHistory>, ServerFailure> PostgresHistory::Open(
    const std::string& uri, const ServerLimits& limits) {
  auto opened = ServerConnection::Open(uri, limits);
  if (auto* failure = std::get_if<ServerFailure>(&opened)) return *failure;
  std::unique_ptr<PostgresHistory> history(
      new PostgresHistory(std::get<std::unique_ptr<ServerConnection>>(std::move(opened))));
  if (auto failure = history->MakeSchema()) return *failure;
  return history;
}

std::optional<ServerFailure> PostgresHistory::MakeSchema() {
  std::optional<ServerFailure> failure;
  // Each statement once none before it failed; its rows when it ran.
  const auto step = [&](const char* sql) -> std::optional<ServerRows> {
    if (failure) return std::nullopt;
    auto done = connection_->Run(sql);
    if (auto* f = std::get_if<ServerFailure>(&done)) {
      failure = *f;
      return std::nullopt;
    }
    return std::get<ServerRows>(std::move(done));
  };
  step("BEGIN");
  step(kSchemaLock);
  const auto found = step("SELECT to_regclass('meta') IS NOT NULL");
  // to_regclass gives NULL for a name it cannot find, and the boolean arrives as the text "t" or
  // "f". After an earlier failure found is empty and control enters the else branch, where step
  // sends nothing more.
  if (found && FirstValue(*found) == "t") {
    const auto version = step("SELECT value FROM meta WHERE key = 'schema_version' LIMIT 1");
    if (version) failure = VersionProblem(FirstValue(*version).value_or(""));
  } else {
    for (const char* sql : kSchema) step(sql);
  }
  // Skipped by step when anything failed, a refused version included. The rollback therefore goes
  // to the connection directly, and its own result is dropped so that the caller sees the first
  // failure. Either ending releases the advisory lock.
  step("COMMIT");
  if (failure) connection_->Run("ROLLBACK");
  return failure;
}

// Version 1 passes. With 2 the failure is NewerSchema and carries "2"; with 0, or text that gives
// no number, it is Refused and quotes at most 40 bytes of what was found.
std::optional<ServerFailure> PostgresHistory::VersionProblem(const std::string& text) const {
  const auto version = TryReadDecimal(text);
  if (version == kServerSchemaVersion) return std::nullopt;
  if (version && *version > kServerSchemaVersion) {
    return ServerFailure{ServerFailure::Kind::NewerSchema, DecimalText64(*version)};
  }
  constexpr std::size_t kShown = 40;
  return ServerFailure{ServerFailure::Kind::Refused,
                       connection_->Where() + ": " + server_texts::kUnknownSchema +
                           BlankControls(text.substr(0, kShown), false) + ")"};
}

std::optional<ServerFailure> PostgresHistory::Deliver(
    const std::vector<std::pair<std::int64_t, DeviceVerdict>>& runs) {
  auto begun = connection_->Run("BEGIN");
  if (auto* failure = std::get_if<ServerFailure>(&begun)) return *failure;
  // One failing run undoes the whole batch, including runs stored before it. The local id is not
  // sent, as the server numbers its own rows.
  for (const auto& [id, run] : runs) {
    if (auto failure = StoreRun(run)) {
      connection_->Run("ROLLBACK");
      return failure;
    }
  }
  // If the connection breaks during this call, the server may have committed although a failure is
  // returned. A repeated delivery then finds the runs by their key.
  auto committed = connection_->Run("COMMIT");
  if (auto* failure = std::get_if<ServerFailure>(&committed)) return *failure;
  return std::nullopt;
}

std::optional<ServerFailure> PostgresHistory::StoreRun(const DeviceVerdict& run) {
  // Thirteen values in the order of $1 to $13 in kInsertRun. Free text goes through ServerText
  // because a PostgreSQL TEXT value cannot hold a zero byte.
  const ServerParams params = {
      ServerText(run.station),
      ServerText(run.identifier),
      ServerText(run.link),
      Number(run.startMs),
      Number(run.endMs),
      ServerText(run.label),
      Number(run.address),
      ServerText(run.operatorName),
      ServerText(run.plan),
      ServerText(run.planHash),
      OutcomeKey(run.outcome),
      Number(static_cast<std::int64_t>(run.omittedSteps)),
      Number(static_cast<std::int64_t>(run.omittedMeasurements)),
  };
  auto inserted = connection_->Run(kInsertRun, params);
  if (auto* failure = std::get_if<ServerFailure>(&inserted)) return *failure;
  // No row: the server holds this run from an earlier delivery, whole.
  const auto runId = FirstValue(std::get<ServerRows>(inserted));
  if (!runId) return std::nullopt;
  if (auto failure =
          InsertRows(*connection_, kInsertMeasurements, run.measurements, *runId, AddMeasurement)) {
    return failure;
  }
  return InsertRows(*connection_, kInsertSteps, run.steps, *runId, AddStep);
}

}  // namespace zmt::history
