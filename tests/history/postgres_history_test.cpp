// The factory's history on a real PostgreSQL server that the test command
// starts beside the test (support/with_postgres.sh), stopped and started
// again where a case needs it.
#include "history/postgres_history.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "history/delivery.h"
#include "history/memory_outbox.h"
#include "history/server_connection.h"
#include "record/record_format.h"
#include "support/mute_listener.h"
#include "support/temp_dir.h"

namespace zmt::history {
namespace {

using test_support::MemoryOutbox;
using test_support::MuteListener;

// An unset variable reads as empty, since a std::string cannot be built from a null pointer.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

std::string ServerUri() { return Environment("ZMT_TEST_POSTGRES_URI"); }

// ASSERT_EQ needs a void function and leaves only this one: after a failed command the calling
// test is marked failed but runs on.
void ControlServer(const std::string& what) {
  const std::string command = Environment("ZMT_TEST_POSTGRES_CTL") + " " + what + " >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

ServerRows Query(const std::string& uri, const std::string& sql, const ServerParams& params = {}) {
  auto opened = ServerConnection::Open(uri, {});
  if (auto* failure = std::get_if<ServerFailure>(&opened)) {
    ADD_FAILURE() << failure->detail;
    return {};
  }
  auto rows = std::get<std::unique_ptr<ServerConnection>>(opened)->Run(sql, params);
  if (auto* failure = std::get_if<ServerFailure>(&rows)) {
    ADD_FAILURE() << sql << ": " << failure->detail;
    return {};
  }
  return std::get<ServerRows>(rows);
}

// Keeps three cases apart in a failed comparison: no row at all, an SQL NULL, and an empty text.
std::string Value(const ServerRows& rows) {
  return rows.empty() || rows[0].empty() ? "<none>" : rows[0][0].value_or("<null>");
}

// A database of the test's own on the shared server, empty.
std::string FreshDatabase() {
  // The counter makes names unique within one run of the program only. An earlier run may have
  // left a history_1 behind on the same server, hence the DROP before the CREATE.
  static int made = 0;
  const std::string name = "history_" + std::to_string(++made);
  Query(ServerUri(), "DROP DATABASE IF EXISTS " + name);
  // Sent apart from the DROP because PostgreSQL does not allow either statement inside a
  // transaction block, and several statements sent together as one query run as one transaction.
  Query(ServerUri(), "CREATE DATABASE " + name);
  std::string uri = ServerUri();
  // Swaps the database in the URI: 10 is the length of "/postgres?", so "/postgres?host=x" becomes
  // "/history_1?host=x". The server's URI must contain that piece, question mark included; without
  // it find gives npos and replace throws.
  uri.replace(uri.find("/postgres?"), 10, "/" + name + "?");
  return uri;
}

// The table's name goes into the SQL as it is, so pass only fixed names. The count comes back as
// text, which is why the tests compare it with "3" and not 3.
std::string Count(const std::string& uri, const std::string& table) {
  return Value(Query(uri, "SELECT count(*) FROM " + table));
}

// Depends on n alone, so a test can build the same run again to compare with what was stored. For
// n = 2 the identifier is 4102, the start 1765000002000 and the outcome Pass. Each run has two
// measurements and three steps; the tests' totals, such as 6 and 9 for three runs, rest on that.
DeviceVerdict SampleRun(int n) {
  DeviceVerdict run;
  run.identifier = std::to_string(4100 + n);
  run.link = "tcp:10.0.0.5:4001";
  run.label = "Pad " + std::to_string(n);
  run.address = 7;
  run.station = "Állomás 3";
  run.operatorName = "Kovács Éva";
  run.plan = "Beüzemelés";
  run.planHash = std::string(64, 'a');
  // A second between the starts gives ORDER BY start_ms one possible order.
  run.startMs = 1765000000000 + n * 1000;
  run.endMs = run.startMs + 900;
  run.outcome = n % 2 == 0 ? Outcome::Pass : Outcome::Fail;
  run.omittedSteps = 2;
  run.omittedMeasurements = 1;
  run.measurements.push_back(
      {"Tápfeszültség", "V", MeasurementSource::Device, 3.3, 3.0, 3.6, Outcome::Pass, "", 4, 1});
  // The missing value and lower limit must arrive as NULL, not as 0. The last two numbers are the
  // line and the pass.
  run.measurements.push_back({"Zaj", "dBm", MeasurementSource::Operator, std::nullopt, std::nullopt,
                              -80.5, Outcome::Error, "nincs válasz", 5, 2});
  Record command;
  command.event = RecordEvent::Command;
  command.command = "VDD";
  command.raw = "VDD=3300";
  command.answer = "3,3 V";
  command.expect = "3000..3600";
  command.elapsedMs = 41;
  command.line = 4;
  // Copied from command, so its line, texts and elapsed time appear again in the second expected
  // step.
  Record masked = command;
  masked.event = RecordEvent::ServiceIn;
  masked.raw = std::string("\x01\x02\x03", 3);
  // One flag for each byte of raw: only the middle one is masked, and the server must get 01**03.
  masked.rawMasked = {false, true, false};
  masked.verdict = Verdict::NoAnswer;
  // Has no raw bytes and keeps its other defaults, which covers a NULL raw_hex beside empty texts
  // and zeros.
  Record noAnswer;
  noAnswer.event = RecordEvent::ServiceOut;
  noAnswer.pass = 2;
  run.steps = {command, masked, noAnswer};
  return run;
}

TEST(ServerHistory, RunsArriveWithTheirMeasurementsAndSteps) {
  const std::string uri = FreshDatabase();
  MemoryOutbox outbox;
  for (int n = 1; n <= 3; ++n) outbox.Add(SampleRun(n));
  // Batches of two for three runs, so the delivery needs a second, partly filled batch, and the
  // report must add both up to 3.
  const DeliveryReport report = DeliverWaiting(outbox, uri, {}, 2);
  // The text after the arrows is evaluated only when the check fails, so failure is dereferenced
  // only when it holds something.
  EXPECT_FALSE(report.failure) << *report.failure;
  EXPECT_EQ(report.delivered, 3u);
  EXPECT_EQ(outbox.WaitingCount(), 0u);

  const ServerRows runs =
      Query(uri,
            "SELECT station, identifier, link, start_ms, end_ms, label, address, operator, plan,"
            " plan_hash, outcome, omitted_steps, omitted_measurements FROM runs ORDER BY start_ms");
  ASSERT_EQ(runs.size(), 3u);
  for (int n = 1; n <= 3; ++n) {
    const DeviceVerdict run = SampleRun(n);
    const ServerRows::value_type expected = {run.station,
                                             run.identifier,
                                             run.link,
                                             std::to_string(run.startMs),
                                             std::to_string(run.endMs),
                                             run.label,
                                             "7",
                                             run.operatorName,
                                             run.plan,
                                             run.planHash,
                                             n % 2 == 0 ? "pass" : "fail",
                                             "2",
                                             "1"};
    EXPECT_EQ(runs[n - 1], expected) << n;
  }
  const ServerRows measurements =
      Query(uri,
            "SELECT m.seq, m.pass, m.line, m.name, m.unit, m.source, m.value, m.low, m.high,"
            " m.outcome, m.detail FROM measurements m JOIN runs ON runs.id = m.run_id"
            " WHERE identifier = '4102' ORDER BY m.seq");
  // Values come back as text in their shortest form, so the limit 3.0 reads "3". The seq numbers
  // count from 1 in the order of the run's own list.
  const ServerRows expectedMeasurements = {
      {"1", "1", "4", "Tápfeszültség", "V", "device", "3.3", "3", "3.6", "pass", ""},
      {"2", "2", "5", "Zaj", "dBm", "operator", std::nullopt, std::nullopt, "-80.5", "error",
       "nincs válasz"}};
  EXPECT_EQ(measurements, expectedMeasurements);
  const ServerRows steps = Query(
      uri,
      "SELECT seq, pass, line, event, command, answer, expect, verdict, detail, elapsed_ms, raw_hex"
      " FROM steps JOIN runs ON runs.id = run_id WHERE identifier = '4103' ORDER BY seq");
  // The first raw_hex is "VDD=3300" byte by byte: 56 is V, 44 is D, 3D is the equals sign, 33 is 3
  // and 30 is 0.
  const ServerRows expectedSteps = {
      {"1", "1", "4", "command", "VDD", "3,3 V", "3000..3600", "ok", "", "41", "5644443D33333030"},
      {"2", "1", "4", "service-in", "VDD", "3,3 V", "3000..3600", "no-answer", "", "41", "01**03"},
      {"3", "2", "0", "service-out", "", "", "", "ok", "", "0", std::nullopt}};
  EXPECT_EQ(steps, expectedSteps);
  // The database began empty, so the delivery itself made the tables and wrote down their version.
  EXPECT_EQ(Value(Query(uri, "SELECT value FROM meta WHERE key = 'schema_version'")), "1");
}

TEST(ServerHistory, RunsDeliveredAgainAfterALostMarkAreStoredOnce) {
  const std::string uri = FreshDatabase();
  MemoryOutbox outbox;
  for (int n = 1; n <= 3; ++n) outbox.Add(SampleRun(n));
  // The server commits, and the bench goes down before it marks the runs.
  outbox.loseMarks = true;
  EXPECT_FALSE(DeliverWaiting(outbox, uri).failure);
  // The delivery ended without a failure, yet the outbox still offers all three runs, just as
  // after a crash before the mark.
  EXPECT_EQ(outbox.WaitingCount(), 3u);
  outbox.loseMarks = false;
  const DeliveryReport again = DeliverWaiting(outbox, uri);
  EXPECT_FALSE(again.failure);
  // Runs the server already holds count as delivered and are marked; otherwise they would wait for
  // ever.
  EXPECT_EQ(again.delivered, 3u);
  EXPECT_EQ(outbox.WaitingCount(), 0u);
  EXPECT_EQ(Count(uri, "runs"), "3");
  EXPECT_EQ(Count(uri, "measurements"), "6");
  EXPECT_EQ(Count(uri, "steps"), "9");
}

// More rows than one statement carries: the rest follow in statements of
// their own, within the run's transaction.
TEST(ServerHistory, ALongRunArrivesWholeAndOnce) {
  const std::string uri = FreshDatabase();
  DeviceVerdict run = SampleRun(1);
  // Grows the list to 2001 with copies of the first measurement; the steps grow likewise to
  // kMaxVerdictSteps, which the expected rows put at 10000.
  run.measurements.resize(2001, run.measurements[0]);
  run.steps.resize(kMaxVerdictSteps, run.steps[0]);
  MemoryOutbox outbox;
  outbox.Add(run);
  outbox.loseMarks = true;
  ASSERT_FALSE(DeliverWaiting(outbox, uri).failure);
  outbox.loseMarks = false;
  ASSERT_FALSE(DeliverWaiting(outbox, uri).failure);
  // Count, lowest and highest seq for each table. A statement that began its numbering again at 1
  // would lower the highest, and a second copy of the run would double the count.
  const ServerRows expected = {{"2001", "1", "2001"}, {"10000", "1", "10000"}};
  EXPECT_EQ(Query(uri,
                  "SELECT count(*), min(seq), max(seq) FROM measurements UNION ALL"
                  " SELECT count(*), min(seq), max(seq) FROM steps"),
            expected);
}

TEST(ServerHistory, HostileTextComesBackAsValidText) {
  const std::string uri = FreshDatabase();
  // Quotes, backslashes and control characters must come back unchanged. PostgreSQL's text holds
  // neither a zero byte nor broken UTF-8, so each such byte becomes U+FFFD (EF BF BD): the fourth
  // case has three bad bytes and gets three of them. The last literal is split before its b, which
  // would otherwise be read as part of the hex escape.
  const struct {
    std::string sent;
    std::string stored;
  } cases[] = {
      {"'; DROP TABLE runs; --", "'; DROP TABLE runs; --"},
      {"\"$1\" \\x00 \\' E'\\n'", "\"$1\" \\x00 \\' E'\\n'"},
      {"\x01\x1b[31m\t\r\n\x7f", "\x01\x1b[31m\t\r\n\x7f"},
      {"\xff\xfe Zaj \xc3", "\xef\xbf\xbd\xef\xbf\xbd Zaj \xef\xbf\xbd"},
      {std::string("a\0b", 3),
       "a\xef\xbf\xbd"
       "b"},
  };
  MemoryOutbox outbox;
  for (const auto& c : cases) {
    // The five runs share their start, link and station and differ only in the texts set here, so
    // the count of 5 also shows that the identifier tells runs apart.
    DeviceVerdict run = SampleRun(1);
    run.identifier = c.sent;
    run.label = c.sent;
    run.measurements[0].detail = c.sent;
    run.steps[0].command = c.sent;
    outbox.Add(run);
  }
  const DeliveryReport report = DeliverWaiting(outbox, uri);
  ASSERT_FALSE(report.failure) << *report.failure;
  EXPECT_EQ(Count(uri, "runs"), "5");
  for (const auto& c : cases) {
    // Looks the run up by the stored form, so a row is found only if the identifier was changed in
    // the same way as the other texts. The seq of 1 picks the measurement and the step that carry
    // the text.
    const ServerRows stored = Query(
        uri,
        "SELECT label, m.detail, s.command FROM runs JOIN measurements m ON m.run_id = runs.id"
        " JOIN steps s ON s.run_id = runs.id WHERE identifier = $1 AND m.seq = 1 AND s.seq = 1",
        {c.stored});
    const ServerRows expected = {{c.stored, c.stored, c.stored}};
    EXPECT_EQ(stored, expected) << c.stored;
  }
}

// A server that takes the first run of a batch and refuses a step of the
// second keeps neither: a run never arrives without its steps.
TEST(ServerHistory, ARefusedRowLeavesNothingOfItsBatchAndTheRunsWait) {
  const std::string uri = FreshDatabase();
  MemoryOutbox outbox;
  // This first delivery is there to create the tables, so that the constraint below has a steps
  // table to go on.
  outbox.Add(SampleRun(1));
  ASSERT_FALSE(DeliverWaiting(outbox, uri).failure);
  // The run's measurements and steps must go with it, or the zero counts at the end would not
  // hold.
  Query(uri, "DELETE FROM runs");
  Query(uri, "ALTER TABLE steps ADD CONSTRAINT no_bad CHECK (command <> 'BAD')");
  MemoryOutbox refused;
  refused.Add(SampleRun(2));
  DeviceVerdict bad = SampleRun(3);
  // The last step of the second run, so a whole run and two more steps come before the refused row
  // and must be taken back.
  bad.steps[2].command = "BAD";
  refused.Add(bad);
  const DeliveryReport report = DeliverWaiting(refused, uri);
  ASSERT_TRUE(report.failure);
  EXPECT_TRUE(report.failure->starts_with("a gyári szerver hibát jelzett a futások átvételekor ("))
      << *report.failure;
  // The constraint's name can come only from the server, so finding it shows that the server's own
  // reason is passed on.
  EXPECT_NE(report.failure->find("no_bad"), std::string::npos) << *report.failure;
  EXPECT_TRUE(
      report.failure->ends_with("; 2 futás vár kézbesítésre; zmtctl history --sync küldi el"))
      << *report.failure;
  EXPECT_EQ(refused.WaitingCount(), 2u);
  EXPECT_EQ(Count(uri, "runs"), "0");
  EXPECT_EQ(Count(uri, "measurements"), "0");
  EXPECT_EQ(Count(uri, "steps"), "0");
}

TEST(ServerHistory, ANewerHistoryOnTheServerIsRefusedAndTheRunsWait) {
  const std::string uri = FreshDatabase();
  // Only the meta table is made by hand, with a version one above the 1 this program writes.
  Query(uri, "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
  Query(uri, "INSERT INTO meta VALUES ('schema_version', '2')");
  MemoryOutbox outbox;
  outbox.Add(SampleRun(1));
  const DeliveryReport report = DeliverWaiting(outbox, uri);
  ASSERT_TRUE(report.failure);
  EXPECT_EQ(*report.failure,
            "a gyári szerver adatbázisa újabb változatú (2), mint amit ez a zmtctl ismer (1); "
            "frissítse a zmtctl-t; 1 futás vár kézbesítésre; zmtctl history --sync küldi el");
  EXPECT_EQ(outbox.WaitingCount(), 1u);
  // to_regclass gives NULL for a table that does not exist, so "t" shows that the version was
  // checked before any table was made.
  EXPECT_EQ(Value(Query(uri, "SELECT to_regclass('runs') IS NULL")), "t");
}

TEST(ServerHistory, AServerStoppedMidDeliveryKeepsTheRestWaitingUntilItIsBack) {
  const std::string uri = FreshDatabase();
  MemoryOutbox outbox;
  for (int n = 1; n <= 3; ++n) outbox.Add(SampleRun(n));
  bool stopped = false;
  // Runs inside the delivery, right after the first batch of one is marked, so two runs are left
  // when the server goes. The flag keeps the later batches, delivered once the server is back,
  // from stopping it again.
  outbox.afterMark = [&] {
    // In pg_ctl, fast mode ends open sessions instead of waiting for them. The delivery that
    // called this hook may still hold one, and could not close it before the hook returns.
    if (!stopped) ControlServer("stop -m fast");
    stopped = true;
  };
  const DeliveryReport during = DeliverWaiting(outbox, uri, {}, 1);
  EXPECT_EQ(during.delivered, 1u);
  ASSERT_TRUE(during.failure);
  EXPECT_TRUE(during.failure->starts_with("a gyári szerver nem érhető el (")) << *during.failure;
  EXPECT_TRUE(
      during.failure->ends_with("; 2 futás vár kézbesítésre; zmtctl history --sync küldi el"))
      << *during.failure;

  // Still down at the next delivery.
  const DeliveryReport whileDown = DeliverWaiting(outbox, uri, {}, 1);
  EXPECT_EQ(whileDown.delivered, 0u);
  ASSERT_TRUE(whileDown.failure);
  EXPECT_TRUE(whileDown.failure->starts_with("a gyári szerver nem érhető el ("))
      << *whileDown.failure;
  EXPECT_EQ(outbox.WaitingCount(), 2u);

  ControlServer("start");
  const DeliveryReport after = DeliverWaiting(outbox, uri, {}, 1);
  EXPECT_FALSE(after.failure);
  EXPECT_EQ(after.delivered, 2u);
  EXPECT_EQ(outbox.WaitingCount(), 0u);
  EXPECT_EQ(Count(uri, "runs"), "3");
  EXPECT_EQ(Count(uri, "steps"), "9");
}

// Nothing waits: no server is asked, however unreachable.
TEST(ServerHistory, NothingWaitingAsksNoServer) {
  MemoryOutbox outbox;
  const DeliveryReport report = DeliverWaiting(outbox, "postgresql://192.0.2.1/none");
  EXPECT_FALSE(report.failure);
  EXPECT_EQ(report.delivered, 0u);
}

// A loopback port nobody listens on: one just given up.
int FreePort() {
  // The port is read before the listener is destroyed on return, so it is closed again by the time
  // the caller uses it.
  MuteListener taken;
  return taken.Port();
}

TEST(ServerHistory, AServerWhereNothingAnswersEndsTheDeliveryWithinTheBound) {
  const test_support::TempDir empty;
  const MuteListener mute;
  // Three kinds of silence: a folder without a socket, a port that refuses at once, and a listener
  // that never answers, where only the time bound can end the wait.
  const std::string cases[] = {
      "postgresql:///postgres?host=" + empty.Path(""),
      "postgresql://127.0.0.1:" + std::to_string(FreePort()) + "/postgres",
      // The URI asks for ten minutes; the delivery's own bound stands.
      "postgresql://127.0.0.1:" + std::to_string(mute.Port()) + "/postgres?connect_timeout=600",
  };
  for (const std::string& uri : cases) {
    MemoryOutbox outbox;
    outbox.Add(SampleRun(1));
    const DeliveryReport report = DeliverWaiting(outbox, uri, {std::chrono::milliseconds(1000)});
    ASSERT_TRUE(report.failure) << uri;
    EXPECT_TRUE(report.failure->starts_with("a gyári szerver nem érhető el (")) << *report.failure;
    EXPECT_TRUE(
        report.failure->ends_with("; 1 futás vár kézbesítésre; zmtctl history --sync küldi el"))
        << *report.failure;
    EXPECT_EQ(outbox.WaitingCount(), 1u);
  }
}

// The whole line for a delivery the user stopped with one run left; two tests compare against it
// in full.
constexpr const char* kInterruptedOneWaiting =
    "a kézbesítés megszakítva, ahogy kérte (Ctrl-C vagy leállító jel); 1 futás vár kézbesítésre; "
    "zmtctl history --sync küldi el";

// A stop asked for while the server keeps silent ends the wait. Were it
// heard only between batches, this delivery would wait out its hour and the
// test's time limit would fail it.
TEST(ServerHistory, AStopEndsTheWaitOnAServerThatNeverAnswers) {
  const MuteListener mute;
  MemoryOutbox outbox;
  outbox.Add(SampleRun(1));
  ServerLimits limits{std::chrono::hours(1), std::chrono::hours(1)};
  int asked = 0;
  // False for the first three questions and true from the fourth, so the stop comes while the
  // delivery is under way and not at its first check.
  limits.stopped = [&asked] { return ++asked > 3; };
  const DeliveryReport report = DeliverWaiting(
      outbox, "postgresql://127.0.0.1:" + std::to_string(mute.Port()) + "/postgres", limits);
  ASSERT_TRUE(report.failure);
  EXPECT_EQ(*report.failure, kInterruptedOneWaiting);
  EXPECT_EQ(outbox.WaitingCount(), 1u);
}

// Stopped between batches: what the server committed is marked, the rest
// waits, and the line says who ended it rather than blaming the server.
TEST(ServerHistory, AStopBetweenBatchesKeepsTheRestWaiting) {
  const std::string uri = FreshDatabase();
  MemoryOutbox outbox;
  for (int n = 1; n <= 3; ++n) outbox.Add(SampleRun(n));
  bool stop = false;
  // Raised while the first batch is being marked, so that batch counts as delivered and the next
  // one must not start.
  outbox.afterMark = [&stop] { stop = true; };
  ServerLimits limits;
  limits.stopped = [&stop] { return stop; };
  const DeliveryReport report = DeliverWaiting(outbox, uri, limits, 1);
  EXPECT_EQ(report.delivered, 1u);
  ASSERT_TRUE(report.failure);
  EXPECT_TRUE(report.failure->starts_with("a kézbesítés megszakítva")) << *report.failure;
  EXPECT_TRUE(
      report.failure->ends_with("; 2 futás vár kézbesítésre; zmtctl history --sync küldi el"))
      << *report.failure;
  EXPECT_EQ(outbox.WaitingCount(), 2u);
  EXPECT_EQ(Count(uri, "runs"), "1");

  // Asked to stop before it began: the server is not even asked.
  MemoryOutbox untouched;
  untouched.Add(SampleRun(4));
  // The same limits again: stop is still true from the first half, so this delivery meets it at
  // its first check.
  const DeliveryReport before = DeliverWaiting(untouched, uri, limits, 1);
  ASSERT_TRUE(before.failure);
  EXPECT_EQ(*before.failure, kInterruptedOneWaiting);
  EXPECT_EQ(Count(uri, "runs"), "1");
}

TEST(ServerConnection, AStatementPastItsBoundIsEndedByTheServer) {
  // Five seconds to connect and half a second for a statement, against a sleep of sixty.
  auto opened = ServerConnection::Open(
      ServerUri(), {std::chrono::milliseconds(5000), std::chrono::milliseconds(500)});
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ServerConnection>>(opened));
  auto slept = std::get<std::unique_ptr<ServerConnection>>(opened)->Run("SELECT pg_sleep(60)");
  ASSERT_TRUE(std::holds_alternative<ServerFailure>(slept));
  // Refused and not Unreachable, because the server did answer, with an error of its own.
  EXPECT_EQ(std::get<ServerFailure>(slept).kind, ServerFailure::Kind::Refused);
  EXPECT_NE(std::get<ServerFailure>(slept).detail.find("statement timeout"), std::string::npos)
      << std::get<ServerFailure>(slept).detail;
}

TEST(ServerConnection, AServerFallenSilentMidStatementIsLeftWithinTheBound) {
  auto opened = ServerConnection::Open(
      ServerUri(), {std::chrono::milliseconds(500), std::chrono::milliseconds(500)});
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ServerConnection>>(opened));
  auto& connection = *std::get<std::unique_ptr<ServerConnection>>(opened);
  // The process that serves this very connection. The test signals it directly, so the server must
  // run on the same machine under a user it may signal.
  const std::string backend =
      Value(std::get<ServerRows>(connection.Run("SELECT pg_backend_pid()")));
  const pid_t pid = std::stoi(backend);
  // A stopped process cannot enforce the statement's time limit, but its socket stays open. No
  // error and no hang-up arrives, so the client has to give up by its own clock.
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  // The answer is kept and the process woken before anything is asserted, since a failed ASSERT
  // returns at once and would leave it stopped.
  auto answer = connection.Run("SELECT 1");
  ::kill(pid, SIGCONT);
  ASSERT_TRUE(std::holds_alternative<ServerFailure>(answer));
  EXPECT_EQ(std::get<ServerFailure>(answer).kind, ServerFailure::Kind::Unreachable);
  // The message speaks in whole seconds, so the bound of half a second is told as 1.
  EXPECT_NE(std::get<ServerFailure>(answer).detail.find("nem válaszolt ennyi másodpercen belül: 1"),
            std::string::npos)
      << std::get<ServerFailure>(answer).detail;
  // The connection is given up, not left half-way through a statement.
  EXPECT_TRUE(std::holds_alternative<ServerFailure>(connection.Run("SELECT 1")));
}

}  // namespace
}  // namespace zmt::history
