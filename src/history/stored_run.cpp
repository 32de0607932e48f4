/*
 * Reads stored runs back into DeviceVerdict values under fixed bounds. ReadRuns builds its SELECT
 * with SelectRuns, fills the parameters with BindQuery, and for each run row lets ReadMeasurements
 * and then ReadSteps add the child rows that were asked for. Both draw on one byte budget per run,
 * so large measurements leave less room for steps. Numbers out of range are clamped and unknown
 * words get a fallback value, so a damaged row still produces a run.
 */
#include "history/stored_run.h"

#include <algorithm>
#include <climits>

#include "record/record_format.h"

namespace zmt::history {
namespace {

// These three lists are what stored words are matched against. A value left out of its list would
// still be written but not recognised on reading: a verdict would come back as Uncertain, an event
// as Command and an outcome as Error.
constexpr Verdict kVerdicts[] = {Verdict::Ok,       Verdict::Failed,      Verdict::Refused,
                                 Verdict::NoAnswer, Verdict::LeftService, Verdict::LinkFailed,
                                 Verdict::LinkLost, Verdict::Interrupted, Verdict::Uncertain};
constexpr RecordEvent kEvents[] = {
    RecordEvent::Link,        RecordEvent::ServiceIn,    RecordEvent::Command,
    RecordEvent::ServiceOut,  RecordEvent::LinkOpen,     RecordEvent::LinkClose,
    RecordEvent::Write,       RecordEvent::Answer,       RecordEvent::Box,
    RecordEvent::ErrorReport, RecordEvent::RecordStopped};
constexpr Outcome kOutcomes[] = {Outcome::Pass, Outcome::Error, Outcome::Aborted, Outcome::Fail};

// SQLite integers have 64 bits, so a plain cast could wrap. A stored 3000000000 becomes 2147483647
// where int has 32 bits.
int Small(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// A negative count, cast directly, would become a huge number of omitted rows; -1 reads as 0
// instead.
std::size_t Count(std::int64_t value) { return value < 0 ? 0 : static_cast<std::size_t>(value); }

// "**" is a masked byte; anything that is not two hexadecimal digits ends
// what is read.
void ReadRawHex(const std::string& hex, Record& record) {
  // raw and masked grow together, one entry per pair of characters. "41**0G" gives the bytes 'A'
  // and '*' with flags false and true, then stops at "0G" because G is no digit.
  std::string raw;
  std::vector<bool> masked;
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  // Testing at + 1 leaves a single trailing character unread and also covers the empty string
  // without underflow.
  for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
    if (hex[at] == '*' && hex[at + 1] == '*') {
      raw.push_back('*');
      masked.push_back(true);
      continue;
    }
    const int high = digit(hex[at]), low = digit(hex[at + 1]);
    if (high < 0 || low < 0) break;
    raw.push_back(static_cast<char>(high * 16 + low));
    masked.push_back(false);
  }
  record.raw = raw;
  // The flags are set only when some byte is masked. They are what tells a masked byte from a real
  // 0x2A, which is also '*' in raw.
  if (std::find(masked.begin(), masked.end(), true) != masked.end()) record.rawMasked = masked;
}

// The column order is a contract with ReadRuns, which reads by position from 0 (id) to 14
// (synced). "WHERE 1" lets each filter be added with AND whether or not another came before it.
std::string SelectRuns(const RunQuery& query) {
  std::string sql =
      "SELECT id, station, identifier, link, start_ms, end_ms, label, address, operator, plan, "
      "plan_hash, outcome, omitted_steps, omitted_measurements, synced FROM runs WHERE 1";
  if (query.identifier) sql += " AND identifier = :identifier";
  if (query.sinceMs) sql += " AND start_ms >= :since";
  // The lower bound is inclusive and this one exclusive, so adjoining ranges share no run: a start
  // of 2000 falls in 2000 to 3000, not in 1000 to 2000.
  if (query.untilMs) sql += " AND start_ms < :until";
  if (query.outcome) sql += " AND outcome = :outcome";
  if (query.station) sql += " AND station = :station";
  // Written as a literal, not a parameter, so that SQLite can match it to the condition of the
  // partial index runs_waiting.
  if (query.waitingOnly) sql += " AND synced = 0";
  // waitingOnly wins over newestFirst. In the other orders id breaks ties between runs that
  // started in the same millisecond, which keeps the result stable.
  sql += query.waitingOnly   ? " ORDER BY id"
         : query.newestFirst ? " ORDER BY start_ms DESC, id DESC"
                             : " ORDER BY start_ms, id";
  sql += " LIMIT :limit";
  return sql;
}

// The conditions here must mirror those in SelectRuns. A filter added there without its binding
// here would compare with NULL and match no row.
void BindQuery(sqlite3_stmt* statement, const RunQuery& query) {
  const auto bindText = [&](const char* name, const std::string& text) {
    sqlite3_bind_text(statement, sqlite3_bind_parameter_index(statement, name), text.data(),
                      static_cast<int>(text.size()), SQLITE_TRANSIENT);
  };
  const auto bindInteger = [&](const char* name, std::int64_t value) {
    sqlite3_bind_int64(statement, sqlite3_bind_parameter_index(statement, name), value);
  };
  if (query.identifier) bindText(":identifier", *query.identifier);
  if (query.sinceMs) bindInteger(":since", *query.sinceMs);
  if (query.untilMs) bindInteger(":until", *query.untilMs);
  if (query.outcome) bindText(":outcome", OutcomeKey(*query.outcome));
  if (query.station) bindText(":station", *query.station);
  // The default limit is the largest size_t, which a direct cast to 64 signed bits would turn into
  // -1.
  bindInteger(":limit", static_cast<std::int64_t>(
                            std::min<std::size_t>(query.limit, std::size_t{INT64_MAX})));
}

// What a run's texts take, against kMaxReadRunBytes.
std::size_t Bytes(const Measurement& m) {
  // The struct's own size is included, so rows with empty texts use up the budget too.
  return sizeof m + m.name.size() + m.unit.size() + m.detail.size();
}
std::size_t Bytes(const Record& r) {
  return sizeof r + r.command.size() + r.answer.size() + r.expect.size() + r.detail.size() +
         2 * (r.raw ? r.raw->size() : 0);
}

// Expects a prepared statement whose ten columns follow the SELECT in ReadRuns, and resets it at
// the end so that the next run can bind it again.
int ReadMeasurements(SqliteStatement& read, std::int64_t runId, DeviceVerdict& verdict,
                     std::size_t& budget) {
  read.Bind(1, runId);
  read.Bind(2, static_cast<std::int64_t>(kMaxVerdictMeasurements));
  int code;
  while ((code = read.Step()) == SQLITE_ROW) {
    if (budget == 0) {
      // Adds to the omitted count already loaded from the run's row, so rows dropped at storing
      // and at reading end up in one total.
      ++verdict.omittedMeasurements;
      continue;
    }
    Measurement m;
    m.pass = Small(read.Integer(0));
    m.line = Small(read.Integer(1));
    m.name = read.Text(2, kMaxReadTextBytes);
    m.unit = read.Text(3, kMaxReadTextBytes);
    m.source =
        read.Text(4, 16) == "operator" ? MeasurementSource::Operator : MeasurementSource::Device;
    m.value = read.Real(5);
    m.low = read.Real(6);
    m.high = read.Real(7);
    m.outcome = OutcomeOfKey(read.Text(8, 16)).value_or(Outcome::Error);
    m.detail = read.Text(9, kMaxReadTextBytes);
    // The min keeps the unsigned budget from wrapping. With 100 left, a row of 300 is still kept
    // whole and leaves 0; the rows after it are only counted.
    budget -= std::min(budget, Bytes(m));
    verdict.measurements.push_back(std::move(m));
  }
  read.Reset();
  return code == SQLITE_DONE ? SQLITE_OK : code;
}

// Works like ReadMeasurements, but with whatever budget that left over.
int ReadSteps(SqliteStatement& read, std::int64_t runId, DeviceVerdict& verdict,
              std::size_t& budget) {
  read.Bind(1, runId);
  read.Bind(2, static_cast<std::int64_t>(kMaxVerdictSteps));
  int code;
  while ((code = read.Step()) == SQLITE_ROW) {
    if (budget == 0) {
      ++verdict.omittedSteps;
      continue;
    }
    Record r;
    // The steps table has no columns for these four, so they come from the run; ReadRuns must have
    // filled them in the verdict before calling.
    r.device = verdict.link;
    r.label = verdict.label;
    r.address = verdict.address;
    r.identifier = verdict.identifier;
    r.pass = Small(read.Integer(0));
    r.line = Small(read.Integer(1));
    const std::string event = read.Text(2, 32);
    r.event = RecordEvent::Command;
    for (RecordEvent e : kEvents) {
      if (event == EventKey(e)) r.event = e;
    }
    r.command = read.Text(3, kMaxReadTextBytes);
    r.answer = read.Text(4, kMaxReadTextBytes);
    r.expect = read.Text(5, kMaxReadTextBytes);
    const std::string verdictKey = read.Text(6, 32);
    // A word that names no verdict is no proof that the step held.
    r.verdict = Verdict::Uncertain;
    for (Verdict v : kVerdicts) {
      if (verdictKey == VerdictKey(v)) r.verdict = v;
    }
    r.detail = read.Text(7, kMaxReadTextBytes);
    r.elapsedMs = read.Integer(8);
    // NULL leaves raw unset, which differs from an empty text: that would set raw to an empty
    // string. The bound is doubled because each byte takes two characters.
    if (!read.IsNull(9)) ReadRawHex(read.Text(9, 2 * kMaxReadTextBytes), r);
    budget -= std::min(budget, Bytes(r));
    verdict.steps.push_back(std::move(r));
  }
  read.Reset();
  return code == SQLITE_DONE ? SQLITE_OK : code;
}

}  // namespace

// Compares with OutcomeKey's own words, so writing and reading share one spelling.
std::optional<Outcome> OutcomeOfKey(std::string_view key) {
  for (Outcome o : kOutcomes) {
    if (key == OutcomeKey(o)) return o;
  }
  return std::nullopt;
}

int ReadRuns(SqliteDatabase& database, const RunQuery& query,
             const std::function<bool(StoredRun&&)>& each) {
  // An empty database has no runs to offer, so this is success without a call to each.
  if (database.Empty()) return SQLITE_OK;
  sqlite3* db = database.Handle();
  SqliteStatement runs(db, SelectRuns(query).c_str());
  SqliteStatement measurements(db,
                               "SELECT pass, line, name, unit, source, value, low, high, "
                               "outcome, detail FROM measurements WHERE run_id = ? ORDER BY seq "
                               "LIMIT ?");
  SqliteStatement steps(db,
                        "SELECT pass, line, event, command, answer, expect, verdict, detail, "
                        "elapsed_ms, raw_hex FROM steps WHERE run_id = ? ORDER BY seq LIMIT ?");
  // All three are checked even if the query wants no measurements or steps, so a missing child
  // table fails the read before a run is handed out.
  for (const SqliteStatement* s : {&runs, &measurements, &steps}) {
    if (s->PrepareCode() != SQLITE_OK) return s->PrepareCode();
  }
  BindQuery(runs.Raw(), query);
  int code;
  while ((code = runs.Step()) == SQLITE_ROW) {
    StoredRun run;
    run.id = runs.Integer(0);
    DeviceVerdict& v = run.verdict;
    v.station = runs.Text(1, kMaxReadTextBytes);
    v.identifier = runs.Text(2, kMaxReadTextBytes);
    v.link = runs.Text(3, kMaxReadTextBytes);
    v.startMs = runs.Integer(4);
    v.endMs = runs.Integer(5);
    v.label = runs.Text(6, kMaxReadTextBytes);
    v.address = Small(runs.Integer(7));
    v.operatorName = runs.Text(8, kMaxReadTextBytes);
    v.plan = runs.Text(9, kMaxReadTextBytes);
    v.planHash = runs.Text(10, 128);
    // An outcome the file does not spell as one is no pass.
    v.outcome = OutcomeOfKey(runs.Text(11, 16)).value_or(Outcome::Error);
    v.omittedSteps = Count(runs.Integer(12));
    v.omittedMeasurements = Count(runs.Integer(13));
    run.synced = runs.Integer(14) != 0;
    // Renewed for each run, so one oversized run does not shorten those after it.
    std::size_t budget = kMaxReadRunBytes;
    if (query.measurements) {
      if (const int read = ReadMeasurements(measurements, run.id, v, budget); read != SQLITE_OK) {
        return read;
      }
    }
    if (query.steps) {
      if (const int read = ReadSteps(steps, run.id, v, budget); read != SQLITE_OK) return read;
    }
    // Stopping early counts as success. If a later row fails instead, the runs already handed over
    // are not taken back, so the caller must check the returned code.
    if (!each(std::move(run))) return SQLITE_OK;
  }
  return code == SQLITE_DONE ? SQLITE_OK : code;
}

// Uses the same SelectRuns text and bindings as ReadRuns, so the plan describes the query that is
// really run. Only the detail column is kept, with one line for each row of the plan.
std::string RunsQueryPlan(SqliteDatabase& database, const RunQuery& query) {
  SqliteStatement plan(database.Handle(), ("EXPLAIN QUERY PLAN " + SelectRuns(query)).c_str());
  BindQuery(plan.Raw(), query);
  std::string text;
  while (plan.Step() == SQLITE_ROW) text += plan.Text(3, 1024) + "\n";
  return text;
}

}  // namespace zmt::history
