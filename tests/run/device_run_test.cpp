// One device through one run, on the virtual clock, against a scripted
// device: what goes on the wire, what the records say, how the run ends.
#include "run/device_run.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "event/error_reporter.h"
#include "event/handler_guard.h"
#include "event/headless/headless_loop.h"
#include "link/headless/headless_port.h"
#include "protocol/catalogue.h"
#include "protocol/service_frame.h"
#include "record/record_format.h"
#include "run/run_texts.h"
#include "support/recording_presenter.h"
#include "support/scripted_device.h"

namespace zmt {
namespace {

// The service request with the default access code and address 7. It is both the first write
// expected in most wire lists and the key under which the scripted device keeps its reply, so
// erasing replies[kFrame] makes the device ignore the request.
const std::string kFrame = ServiceRequestFrame(kDefaultAccessCode, 7);

// Builds a step that sends one command. The code picks the catalogue row and wire holds the bytes
// that go out, so the two have to name the same command: "CH" goes with ":CH16;", parameter
// included. Nothing here checks that they agree.
RunStep Command(const std::string& code, const std::string& wire, int line = 0) {
  RunStep step;
  step.line = line;
  step.row = RowOf(code);
  step.wire = wire;
  return step;
}

// Takes a step by value and returns it with an expectation added, so the shared kGp, kVer and kCh
// stay as they are. The first text is the expectation as written, the second the raw line the
// answer must equal. They can differ: a refusal is written "refused" but arrives as "*".
RunStep Expecting(RunStep step, const std::string& written, std::optional<std::string> wanted) {
  step.expect = written;
  // The check returns nullopt when the line is the wanted one and a text saying what was expected
  // otherwise. A missing line counts as a mismatch. The wanted text is dereferenced on both paths,
  // so it must hold a value. It is captured by copy because the step outlives this call.
  step.mismatch = [wanted](std::optional<std::string_view> line) -> std::optional<std::string> {
    if (line && std::string(*line) == *wanted) return std::nullopt;
    // Hungarian for "expected: ", followed by the wanted line.
    return "várt: " + *wanted;
  };
  return step;
}

// Wires one DeviceRun to a headless port, a virtual-time loop and a scripted device, and collects
// what the run reports. A test builds a plan, constructs the bench, adjusts the device, port or
// loop, then calls Run and reads port.written, records and finished. The adjustments take effect
// because the run is not started before Run. The callbacks capture this, so a bench has to stay
// where it was built.
class Bench {
 public:
  // Takes the plan by value, so a test can go on reading its own copy after handing it over, as
  // the timeout test does with answerTimeoutMs.
  explicit Bench(RunPlan plan) : plan_(std::move(plan)) {
    // A plan that sets no code gets the default one, the code kFrame is built from. Without this
    // the request on the wire would not match kFrame, and the scripted reply stored under it would
    // not be found.
    if (plan_.accessCode == AccessCode{}) plan_.accessCode = kDefaultAccessCode;
    // Built here and not in the initializer list because the plan has to get its access code
    // first. The run receives the port, the loop, a clock that reads the loop's virtual time, the
    // device's identity, the plan, and two callbacks that append to records and finished.
    run_.emplace(
        port, loop, [this] { return loop.Now(); }, DeviceIdentity{"tcp:127.0.0.1:2301", "egyes", 7},
        plan_, [this](const Record& r) { records.push_back(r); },
        [this](int exitClass) { finished.push_back(exitClass); });
  }

  // Runs the device and the clock until the run has finished (or a minute
  // of virtual time has passed).
  void Run(std::optional<std::int64_t> interruptAt = std::nullopt) {
    // Start may already write or finish: a link that fails to open can fill finished before the
    // loop below takes its first step.
    run_->Start();
    // Time moves one millisecond a turn, so events at different milliseconds are handled apart and
    // in order. The loop stops once an exit class has been reported. The bound turns a run that
    // hangs into a failed check on finished instead of a test that does not end.
    for (int ms = 0; ms < 60000 && finished.empty(); ++ms) {
      // The interrupt comes before the device answers and before the clock moves in that turn. An
      // equality test is enough because the clock passes through each millisecond. If the run
      // finishes earlier, the interrupt is not sent.
      if (interruptAt && loop.Now() == *interruptAt) run_->Interrupt();
      // The device has to look at the writes before the clock advances, so that its delay counts
      // from the millisecond of the write: a request written at 0 is confirmed at 20, and a
      // command written at 20 is answered at 40.
      device.Answer();
      loop.Advance(1);
    }
  }

  // Reduces each record to "event verdict", such as "command ok", so that a whole run can be
  // compared as one list. The order is that in which the run reported them. Details, raw bytes and
  // times are left to the tests that look at single records.
  std::vector<std::string> Verdicts() const {
    std::vector<std::string> out;
    for (const Record& r : records)
      out.push_back(std::string(EventKey(r.event)) + " " + VerdictKey(r.verdict));
    return out;
  }

  // The order of these members matters: each is built from ones declared above it, from the loop
  // and presenter through reporter and guard to the port and the device. The run is declared last,
  // so it is destroyed first, while the port and loop it was given still exist.
  headless::HeadlessLoop loop;
  test_support::RecordingPresenter presenter;
  ErrorReporter reporter{loop, presenter};
  HandlerGuard guard{reporter};
  headless::HeadlessPort port{loop, guard};
  test_support::ScriptedDevice device{port, loop, 7};
  std::vector<Record> records;
  // Exit classes as the run reports them. A list and not a single value, so that a run that
  // reports its end twice shows up as two entries.
  std::vector<int> finished;

 private:
  RunPlan plan_;
  // Optional so that the constructor body can build it after completing the plan.
  std::optional<DeviceRun> run_;
};

// One row of the table of runs without reconnecting: the steps, a change to the bench before the
// start, and the writes, records and exit class that must follow. The name is more than a label,
// since its beginning can switch a plan option on.
struct RunCase {
  const char* name;
  std::vector<RunStep> steps;
  // May be null, which leaves the scripted device with its default replies.
  std::function<void(Bench&)> arrange;
  std::vector<std::string> wire;      // every write, in order
  std::vector<std::string> verdicts;  // every record: event and verdict
  // In this table 0 goes with a run where all went well, 1 with a refused or failed command, 2
  // with a missing or uncertain answer, a lost link or a device that left by itself, and 3 with a
  // link that did not come up. The worst thing that happened decides: a later "command ok" does
  // not lower it.
  int exitClass;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RunCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class Runs : public ::testing::TestWithParam<RunCase> {};

// Runs one row of the table. The writes and records are compared as whole lists, so an extra,
// missing or reordered entry fails the case just as a wrong one does.
TEST_P(Runs, SendWhatTheyShouldRecordItAndEndWithTheWorst) {
  const RunCase& c = GetParam();
  RunPlan plan;
  plan.steps = c.steps;
  // The plan options are taken from the start of the case's name. Renaming
  // "stopOnFailSendsNoMoreButLeaves" so that it begins otherwise would turn the option off and let
  // :GP; go out after the failed :VER;.
  plan.stopOnFail = std::string(c.name).starts_with("stopOnFail");
  // With stay the expected end is a "service-out ok" record without a :NORM; on the wire.
  plan.stay = std::string(c.name).starts_with("stay");
  Bench bench(plan);
  // Has to come before Run, because the request is written as soon as the run starts.
  if (c.arrange) c.arrange(bench);
  bench.Run();
  EXPECT_EQ(bench.port.written, c.wire);
  EXPECT_EQ(bench.Verdicts(), c.verdicts);
  // Asserted and not just expected, because the next check reads element 0, which would not exist
  // if the run had not ended within the minute.
  ASSERT_EQ(bench.finished.size(), 1u) << "told once that it finished";
  EXPECT_EQ(bench.finished[0], c.exitClass);
  EXPECT_FALSE(bench.port.Open()) << "the link is closed at the end";
}

// A step that only waits. It has no wire text, so it adds nothing to the writes, and in the table
// it leaves no record when the wait runs its full length.
RunStep Pause(std::int64_t ms, int line) {
  RunStep step;
  step.line = line;
  step.waitMs = ms;
  return step;
}

// The steps shared by the tables, numbered 1 to 3 as if read from a file in this order. The
// default device answers :GP; with 07050307 and :VER; with V01.07.
const RunStep kGp = Command("GP", ":GP;", 1);
const RunStep kVer = Command("VER", ":VER;", 2);
const RunStep kCh = Command("CH", ":CH16;", 3);

// Each case follows the same timing unless it changes a reply: the request at 0, its confirmation
// at 20, the first command at 20, its answer at 40. :NORM; is expected where the device confirmed
// service mode, did not leave it by itself, kept its link and was not told to stay.
INSTANTIATE_TEST_SUITE_P(Table, Runs,
                         ::
                             testing::Values(RunCase{"allAnswered",
                                                     {kGp, kVer},
                                                     nullptr,
                                                     {kFrame, ":GP;", ":VER;", ":NORM;"},
                                                     {"service-in ok", "command ok", "command ok",
                                                      "service-out ok"},
                                                     0},
                                             RunCase{
                                                 "expectationHeld",
                                                 {Expecting(kVer, "V01.07", "V01.07")},
                                                 nullptr,
                                                 {kFrame, ":VER;", ":NORM;"},
                                                 {"service-in ok", "command ok", "service-out ok"},
                                                 0},
                                             RunCase{"expectationFailedGoesOn",
                                                     {Expecting(kVer, "V02.00", "V02.00"), kGp},
                                                     nullptr,
                                                     {kFrame, ":VER;", ":GP;", ":NORM;"},
                                                     {"service-in ok", "command failed",
                                                      "command ok", "service-out ok"},
                                                     1},
                                             RunCase{"stopOnFailSendsNoMoreButLeaves",
                                                     {Expecting(kVer, "V02.00", "V02.00"), kGp},
                                                     nullptr,
                                                     {kFrame, ":VER;", ":NORM;"},
                                                     {"service-in ok", "command failed",
                                                      "service-out ok"},
                                                     1},
                                             RunCase{"refusedIsAFailure",
                                                     {kCh, kGp},
                                                     [](Bench& b) {
                                                       // "*" is the device's refusal. Without an
                                                       // expectation it is recorded as refused and gives
                                                       // exit class 1, but the run still goes on to :GP;.
                                                       b.device.replies[":CH16;"] = "*\r\n";
                                                     },
                                                     {kFrame, ":CH16;", ":GP;", ":NORM;"},
                                                     {"service-in ok", "command refused",
                                                      "command ok", "service-out ok"},
                                                     1},
                                             RunCase{
                                                 "expectedRefusalHolds",
                                                 {Expecting(kCh, "refused", "*")},
                                                 [](Bench& b) {
                                                   // The same refusal as in the case above, but now the
                                                   // step expects it, so the record says ok and the
                                                   // exit class is 0.
                                                   b.device.replies[":CH16;"] = "*\r\n";
                                                 },
                                                 {kFrame, ":CH16;", ":NORM;"},
                                                 {"service-in ok", "command ok", "service-out ok"},
                                                 0},
                                             RunCase{"garbledAnswerFails",
                                                     {kGp},
                                                     [](Bench& b) {
                                                       // A complete line that cannot be read as an answer
                                                       // to :GP;. It counts as a failed command, exit class
                                                       // 1, and not as silence, which would give 2.
                                                       b.device.replies[":GP;"] = "zz\r\n";
                                                     },
                                                     {kFrame, ":GP;", ":NORM;"},
                                                     {"service-in ok", "command failed",
                                                      "service-out ok"},
                                                     1},
                                             RunCase{
                                                 "noServiceConfirmationSendsNothingMore",
                                                 {kGp},
                                                 [](Bench& b) { b.device.replies.erase(kFrame); },
                                                 {kFrame},
                                                 {"service-in no-answer"},
                                                 2},
                                             RunCase{
                                                 "silentDeviceIsLeftAndNotAskedAgain",
                                                 {kGp, kVer},
                                                 [](Bench& b) { b.device.replies.erase(":GP;"); },
                                                 {kFrame, ":GP;", ":NORM;"},
                                                 {"service-in ok", "command no-answer",
                                                  "service-out ok"},
                                                 2},
                                             RunCase{"deviceLeavesByItself",
                                                     {kGp, kVer},
                                                     [](Bench& b) {
                                                       // "N" is what the device says when it leaves service
                                                       // mode, here in place of an answer. :GP; gets no
                                                       // command record, :VER; is not sent, and neither is
                                                       // :NORM;, as there is no service mode left to leave.
                                                       b.device.replies[":GP;"] = "N\r\n";
                                                     },
                                                     {kFrame, ":GP;"},
                                                     {"service-in ok", "service-out left-service"},
                                                     2},
                                             RunCase{"linkDoesNotOpen",
                                                     {kGp},
                                                     [](Bench& b) { b.port.failOpen = true; },
                                                     {},
                                                     {"link link-failed"},
                                                     3},
                                             RunCase{"connectionRefused",
                                                     {kGp},
                                                     [](Bench& b) {
                                                       // The confirmation would otherwise come at 20,
                                                       // before the refusal at 100, and the case would
                                                       // become a lost link (class 2) instead of one that
                                                       // never came up (class 3).
                                                       b.device.replies.erase(kFrame);
                                                       // The bench is captured by reference. That holds
                                                       // because the loop that keeps this callback is a
                                                       // member of the same bench.
                                                       b.loop.PostAfter(100, [&b] {
                                                         b.port.RefuseConnection();
                                                       });
                                                     },
                                                     {kFrame},
                                                     {"link link-failed"},
                                                     3},
                                             RunCase{"connectionResetMidRun",
                                                     {kGp, kVer},
                                                     [](Bench& b) {
                                                       // Keeps the run waiting for :GP;, whose timeout
                                                       // falls at 2020, so that the drop at 500 comes in
                                                       // the middle of a step. With the default reply the
                                                       // whole run would be over long before.
                                                       b.device.replies.erase(":GP;");
                                                       b.loop.PostAfter(
                                                           500, [&b] { b.port.DropConnection(); });
                                                     },
                                                     {kFrame, ":GP;"},
                                                     {"service-in ok", "link link-lost"},
                                                     2},
                                             // A line nobody asked for: the protocol cannot tell
                                             // which command a later answer belongs to, so the line
                                             // is told and no verdict from a line after it is ok.
                                             // What came before a command was written is still not
                                             // its answer.
                                             RunCase{"repeatedAnswerMakesTheNextOnesUncertain",
                                                     {kGp, Expecting(kVer, "V01.07", "V01.07")},
                                                     [](Bench& b) {
                                                       // Both lines arrive together at 40. The first
                                                       // answers :GP;. The second belongs to no command and
                                                       // gets an uncertain record of its own, and then
                                                       // V01.07 is uncertain too, although it is exactly
                                                       // what the step expects.
                                                       b.device.replies[":GP;"] =
                                                           "07050307\r\n07050307\r\n";
                                                     },
                                                     {kFrame, ":GP;", ":VER;", ":NORM;"},
                                                     {"service-in ok", "command ok",
                                                      "command uncertain", "command uncertain",
                                                      "service-out ok"},
                                                     2},
                                             RunCase{
                                                 "lineBehindConfirmationMakesTheAnswersUncertain",
                                                 {Expecting(kVer, "V01.07", "V01.07")},
                                                 [](Bench& b) {
                                                   // The extra line comes right behind the
                                                   // confirmation, before a command has been written.
                                                   // Service mode still counts as confirmed, but the
                                                   // first uncertain record is for OK and the second
                                                   // for the answer to :VER;.
                                                   b.device.replies[kFrame] = "SS\r\nOK\r\n";
                                                 },
                                                 {kFrame, ":VER;", ":NORM;"},
                                                 {"service-in ok", "command uncertain",
                                                  "command uncertain", "service-out ok"},
                                                 2},
                                             RunCase{"lineDuringAWaitMakesTheNextAnswerUncertain",
                                                     {kGp, Pause(100, 2), kVer},
                                                     [](Bench& b) {
                                                       // :GP; is answered at 40 and the pause lasts until
                                                       // 140, so a line at 80 comes while no command is
                                                       // waiting. It is recorded at once as uncertain, and
                                                       // the :VER; that follows cannot be ok.
                                                       b.port.Receive("07050307\r\n", 80);
                                                     },
                                                     {kFrame, ":GP;", ":VER;", ":NORM;"},
                                                     {"service-in ok", "command ok",
                                                      "command uncertain", "command uncertain",
                                                      "service-out ok"},
                                                     2},
                                             // A slow repeat is taken for the next answer, and each
                                             // answer then for the next command's; the line left
                                             // over comes while leaving, and the run is no pass.
                                             RunCase{
                                                 "lateRepeatIsToldWhenItComesOut",
                                                 {kGp, kVer},
                                                 [](Bench& b) {
                                                   // :GP; is answered at 40 and :VER; goes out at 40,
                                                   // so the repeat at 45 passes for its answer. :NORM;
                                                   // follows at 45, and the real V01.07, due at 60,
                                                   // arrives before the device's N at 65. It is the
                                                   // line left over.
                                                   b.port.Receive("07050307\r\n", 45);
                                                 },
                                                 {kFrame, ":GP;", ":VER;", ":NORM;"},
                                                 {"service-in ok", "command ok", "command ok",
                                                  "command uncertain", "service-out ok"},
                                                 2},
                                             // 5000 bytes and a line end: past the 4096-byte bound
                                             // the line is lost, and what comes before the next
                                             // line end is only its tail, in whichever pieces it
                                             // comes.
                                             RunCase{"cutLineEndedLaterIsUncertain",
                                                     {kVer},
                                                     [](Bench& b) {
                                                       // No line end here: the step is still waiting when
                                                       // the bytes have arrived at 40.
                                                       b.device.replies[":VER;"] =
                                                           std::string(5000, 'A');
                                                       // Ends the overlong line at 100, well before the
                                                       // timeout at 2020, so the verdict comes from the cut
                                                       // line and not from silence.
                                                       b.port.Receive("\r\n", 100);
                                                     },
                                                     {kFrame, ":VER;", ":NORM;"},
                                                     {"service-in ok", "command uncertain",
                                                      "service-out ok"},
                                                     2},
                                             RunCase{"cutLineWithItsEndIsUncertain",
                                                     {kVer},
                                                     [](Bench& b) {
                                                       // The same length with its end in one reply, so the
                                                       // bound is passed and the line ended in a single
                                                       // arrival. The verdict must be the same as when the
                                                       // end comes later.
                                                       b.device.replies[":VER;"] =
                                                           std::string(5000, 'A') + "\r\n";
                                                     },
                                                     {kFrame, ":VER;", ":NORM;"},
                                                     {"service-in ok", "command uncertain",
                                                      "service-out ok"},
                                                     2},
                                             // No "N": the device may still be in service mode.
                                             RunCase{
                                                 "leaveUnansweredIsNoPass",
                                                 {kGp},
                                                 [](Bench& b) { b.device.replies.erase(":NORM;"); },
                                                 {kFrame, ":GP;", ":NORM;"},
                                                 {"service-in ok", "command ok",
                                                  "service-out no-answer"},
                                                 2},
                                             RunCase{"leavingInTheSameBurstIsStillSeen",
                                                     {kGp, kVer},
                                                     [](Bench& b) {
                                                       // The answer and the N arrive together. The first
                                                       // line completes :GP;, so :VER; is written before
                                                       // the N is taken. The N then ends the session, which
                                                       // is why :VER; is on the wire but has no command
                                                       // record, and no :NORM; follows.
                                                       b.device.replies[":GP;"] =
                                                           "07050307\r\nN\r\n";
                                                     },
                                                     {kFrame, ":GP;", ":VER;"},
                                                     {"service-in ok", "command ok",
                                                      "service-out left-service"},
                                                     2},
                                             RunCase{
                                                 "stayKeepsServiceMode",
                                                 {kGp},
                                                 nullptr,
                                                 {kFrame, ":GP;"},
                                                 {"service-in ok", "command ok", "service-out ok"},
                                                 0}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The interrupt at 500 falls inside the wait for :GP;, which would last until 2020. The open step
// is recorded as interrupted, :VER; is not sent and :NORM; goes out once. The exit class stays 0:
// an interrupt alone does not make the run a failure.
TEST(DeviceRun, LeavesOnceWhenInterruptedWhileWaitingForAnAnswer) {
  RunPlan plan;
  plan.steps = {kGp, kVer};
  Bench bench(plan);
  bench.device.replies.erase(":GP;");
  bench.Run(/*interruptAt=*/500);
  EXPECT_EQ(bench.port.written, (std::vector<std::string>{kFrame, ":GP;", ":NORM;"}));
  EXPECT_EQ(bench.Verdicts(),
            (std::vector<std::string>{"service-in ok", "command interrupted", "service-out ok"}));
  EXPECT_EQ(bench.finished, std::vector<int>{0});
}

// Whatever the run waits for when it is interrupted, the record says it did
// not finish; a device in service mode is still left.
TEST(DeviceRun, AnInterruptedWaitIsRecordedAsInterrupted) {
  // Two different waits that lead to the same writes and verdicts and are told apart by the
  // record's line and detail.
  struct Case {
    const char* name;
    int passes;
    std::int64_t everyMs;
    std::vector<RunStep> steps;
    int line;
    std::string detail;
  };
  const Case cases[] = {
      {"wait step", 1, 0, {kGp, Pause(5000, 2), kVer}, 2, run_texts::kInterruptedWaiting},
      {"between passes", 3, 10000, {kGp}, 0, run_texts::kInterruptedBetweenPasses},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunPlan plan;
    plan.steps = c.steps;
    plan.passes = c.passes;
    plan.everyMs = c.everyMs;
    Bench bench(plan);
    // After :GP; was answered at 40, so the interrupted record is the third, behind "service-in
    // ok" and "command ok".
    bench.Run(/*interruptAt=*/1000);
    EXPECT_EQ(bench.port.written, (std::vector<std::string>{kFrame, ":GP;", ":NORM;"}));
    EXPECT_EQ(bench.Verdicts(),
              (std::vector<std::string>{"service-in ok", "command ok", "command interrupted",
                                        "service-out ok"}));
    ASSERT_EQ(bench.records.size(), 4u);
    EXPECT_EQ(bench.records[2].line, c.line);
    EXPECT_EQ(bench.records[2].detail, c.detail);
  }
}

// An answer that arrives at the very millisecond of the timeout still counts. Judging the step
// before reading what the port holds would record no-answer here.
TEST(DeviceRun, AnswersWaitingWhenTheWaitEndsAreReadBeforeItIsJudged) {
  // The answer is in the port when the timeout falls due, behind a piece
  // of line noise (byte 0, which no line keeps) that took its event: the
  // loop was busy, not the device silent.
  RunPlan plan;
  plan.steps = {Expecting(kVer, "V01.07", "V01.07")};
  Bench bench(plan);
  // The scripted reply would come at 40 and settle the step long before its timeout.
  bench.device.replies.erase(":VER;");
  // SS comes at 20, so :VER; goes out at 20 and its wait ends at 2020.
  bench.port.Receive(std::string(1024, '\0') + "V01.07\r\n", 20 + plan.answerTimeoutMs);
  bench.Run();
  EXPECT_EQ(bench.Verdicts(),
            (std::vector<std::string>{"service-in ok", "command ok", "service-out ok"}));
}

TEST(DeviceRun, AnAnswerWithoutLineEndDoesNotSpoilTheNextOne) {
  RunPlan plan;
  plan.steps = {kGp};
  Bench bench(plan);
  bench.device.replies[":GP;"] = "07050307";
  bench.Run();
  EXPECT_EQ(bench.Verdicts(),
            (std::vector<std::string>{"service-in ok", "command no-answer", "service-out ok"}));
  ASSERT_EQ(bench.records.size(), 3u);
  // The raw line of the leave is the N alone, without the digits left from :GP;.
  EXPECT_EQ(bench.records[2].raw, "N") << bench.records[2].detail;
  EXPECT_EQ(bench.records[2].detail, "");
}

// A device that has not confirmed service mode is not told to leave it, so the request stays the
// sole write and no service-out record is made.
TEST(DeviceRun, SendsNoLeaveWhenInterruptedBeforeServiceWasConfirmed) {
  RunPlan plan;
  plan.steps = {kGp};
  Bench bench(plan);
  // Puts the confirmation at 3000, after the interrupt at 1000.
  bench.device.delayMs = 3000;
  bench.Run(/*interruptAt=*/1000);
  EXPECT_EQ(bench.port.written, std::vector<std::string>{kFrame});
  EXPECT_EQ(bench.Verdicts(), std::vector<std::string>{"service-in interrupted"});
}

// The passes share one request and one leave. Their cadence is measured from start to start, so
// the 20 ms an answer takes does not add up: :VER; goes out at 20, 1020 and 2020, and :NORM; at
// 2040.
TEST(DeviceRun, RepeatsAtItsCadenceWithinOneServiceSession) {
  RunPlan plan;
  plan.steps = {kVer};
  plan.passes = 3;
  plan.everyMs = 1000;
  Bench bench(plan);
  bench.Run();
  EXPECT_EQ(bench.port.written,
            (std::vector<std::string>{kFrame, ":VER;", ":VER;", ":VER;", ":NORM;"}));
  // SS comes at 20 ms; each pass starts a second after the one before.
  ASSERT_EQ(bench.device.writtenAt.size(), 5u);
  EXPECT_EQ(bench.device.writtenAt[2] - bench.device.writtenAt[1], 1000);
  EXPECT_EQ(bench.device.writtenAt[3] - bench.device.writtenAt[2], 1000);
  // Record 0 is the service request, so record 3 belongs to the third pass: passes are counted
  // from 1.
  EXPECT_EQ(bench.records[3].pass, 3);
}

TEST(DeviceRun, ALostLinkIsToldWithoutTheWindowsAdvice) {
  // The port words the loss for the window ("tick the box again"); a run
  // has no boxes to tick.
  RunPlan plan;
  plan.steps = {kGp};
  Bench bench(plan);
  // Without this the confirmation would arrive at 20, before the refusal at 100.
  bench.device.replies.erase(kFrame);
  bench.loop.PostAfter(100, [&bench] { bench.port.RefuseConnection(); });
  bench.Run();
  ASSERT_EQ(bench.records.size(), 1u);
  const std::string& detail = bench.records[0].detail;
  // The Hungarian word for a check box. Its absence shows that the window's advice has not reached
  // the record.
  EXPECT_EQ(detail.find("jelölőnégyzet"), std::string::npos) << detail;
}

TEST(DeviceRun, AFailedServiceRequestNeverShowsTheAccessCode) {
  // A code that begins with ':' looks like a command to anything that
  // judges the bytes by their first.
  RunPlan plan;
  plan.steps = {kGp};
  plan.accessCode = {':', 'S', 'E', 'C', 'R', 'E', 'T', '!'};
  Bench bench(plan);
  // Makes the write of the service request fail, so the bytes concerned are the access code
  // itself.
  bench.port.failWrite = true;
  bench.Run();
  ASSERT_EQ(bench.records.size(), 1u);
  EXPECT_EQ(bench.records[0].verdict, Verdict::LinkLost);
  // The code begins like a command, so its bytes could end up in this field. It must be empty, as
  // a service request is no command.
  EXPECT_EQ(bench.records[0].command, "");
  // Looks through the whole JSON line, because the code could also come out in a text field such
  // as the detail.
  EXPECT_EQ(RecordJsonLine(bench.records[0], {}).find("SECRET"), std::string::npos);
}

// Tries each piece size from 1 to 10 bytes, so the echo is cut at every place, from single bytes
// up to one arrival.
TEST(DeviceRun, AnEchoedAccessCodeIsMaskedHoweverItIsSplit) {
  // The framing cuts this code's echo into two lines: "12" answers :VER;,
  // and only the bytes after its CR LF say that it was the code. What
  // follows the answer depends on the split (a line nobody asked for, or
  // the start of one dropped by the write of :NORM;); no record shows the
  // code, whichever it is.
  const AccessCode code{'1', '2', '\r', '\n', '3', '4', '5', '6'};
  const std::string echo = "12\r\n3456\r\n";
  for (std::size_t piece = 1; piece <= echo.size(); ++piece) {
    RunPlan plan;
    plan.steps = {kVer};
    plan.accessCode = code;
    Bench bench(plan);
    // The default reply is stored under kFrame, which holds another code. This request needs its
    // own entry, or service mode would not be confirmed.
    bench.device.replies[ServiceRequestFrame(code, 7)] = "SS\r\n";
    bench.device.replies.erase(":VER;");
    for (std::size_t at = 0; at < echo.size(); at += piece) {
      // Each piece comes at 100 plus its offset, which keeps them in order. In pieces of 4, "12"
      // with its CR LF arrives at 100, "3456" at 104 and the last CR LF at 108; substr shortens
      // that last piece by itself.
      bench.port.Receive(echo.substr(at, piece), 100 + static_cast<std::int64_t>(at));
    }
    bench.Run();
    const std::vector<std::string> verdicts = bench.Verdicts();
    // Further records depend on the split, so only the first two are certain: the confirmation and
    // the answer to :VER;.
    ASSERT_GE(verdicts.size(), 2u) << "pieces of " << piece;
    EXPECT_EQ(verdicts[1], "command ok") << "pieces of " << piece;
    const std::string json = RecordJsonLine(bench.records[1], {});
    // The text in angle brackets is Hungarian for "access code, masked". The hex form keeps its
    // length, four asterisks for the two bytes of "12", while the raw text is dropped altogether.
    EXPECT_NE(json.find(R"("raw":null,"raw_hex":"****","answer":"<hozzáférési kód, takarva>")"),
              std::string::npos)
        << json;
    for (const Record& record : bench.records) {
      const std::string line = RecordJsonLine(record, {});
      for (const char* trace : {"3456", "33343536", "3132"}) {
        EXPECT_EQ(line.find(trace), std::string::npos) << "pieces of " << piece << ": " << line;
      }
    }
  }
}

// Masking changes what the record shows, not how the answer is judged: the echo is still no valid
// answer to :GP;, so the verdict stays failed.
TEST(DeviceRun, AnErrorThatQuotesAnEchoedCodeIsMaskedAndKeepsItsVerdict) {
  // :GP; answered with the request: the decoder's error quotes the line.
  RunPlan plan;
  plan.steps = {kGp};
  Bench bench(plan);
  bench.device.replies[":GP;"] = kFrame + "\r\n";
  bench.Run();
  ASSERT_EQ(bench.Verdicts(),
            (std::vector<std::string>{"service-in ok", "command failed", "service-out ok"}));
  const Record& gp = bench.records[1];
  EXPECT_EQ(gp.detail, "<hozzáférési kód, takarva>");
  // Two characters a byte: sixteen asterisks for the eight bytes of the code, then 07, the
  // address, which is no secret and stays readable.
  EXPECT_EQ(RawHexShown(gp), "****************07");
}

// With `reconnect`, a link lost while the run is under way is opened again
// once a second until the device confirms service mode again; the run goes
// on after the step it lost, the loss stays in the records and the exit.
struct ReconnectCase {
  const char* name;
  std::vector<RunStep> steps;
  int passes;
  std::int64_t everyMs;
  // Called without a null check, unlike the one in RunCase, so each row has to give one.
  std::function<void(Bench&)> arrange;
  std::vector<std::string> wire;
  std::vector<std::string> verdicts;
  // Virtual milliseconds, one for each entry of wire and in the same order. They show when the
  // link was opened again and whether the passes kept their cadence.
  std::vector<std::int64_t> writtenAt;  // when each write went out
  int exitClass;
};

void PrintTo(const ReconnectCase& c, std::ostream* os) { *os << c.name; }

class Reconnects : public ::testing::TestWithParam<ReconnectCase> {};

// Like the plain table, but with reconnect set and the time of each write compared too, since an
// attempt made too early or a pass started late would leave the order of writes unchanged.
TEST_P(Reconnects, OpenTheLinkAgainAndGoOnWithTheRun) {
  const ReconnectCase& c = GetParam();
  RunPlan plan;
  plan.steps = c.steps;
  plan.passes = c.passes;
  plan.everyMs = c.everyMs;
  plan.reconnect = true;
  Bench bench(plan);
  c.arrange(bench);
  bench.Run();
  EXPECT_EQ(bench.port.written, c.wire);
  EXPECT_EQ(bench.Verdicts(), c.verdicts);
  EXPECT_EQ(bench.device.writtenAt, c.writtenAt);
  ASSERT_EQ(bench.finished.size(), 1u);
  EXPECT_EQ(bench.finished[0], c.exitClass);
  EXPECT_FALSE(bench.port.Open());
}

// The device is away from `from` until `until`: its link ends and cannot
// be opened again before then.
void Unplugged(Bench& b, std::int64_t from, std::int64_t until) {
  // Opening is made to fail in the same callback that ends the link, so no attempt can get in
  // between the two.
  b.loop.PostAfter(from, [&b] {
    b.port.VanishDevice();
    b.port.failOpen = true;
  });
  // Only makes opening possible again. The run notices at its next attempt: lost at 30 and back at
  // 3500, it is open at 4030.
  b.loop.PostAfter(until, [&b] { b.port.failOpen = false; });
}

// A new connection starts with the service request again, so kFrame is written twice where the
// link comes back. The interrupted step is not repeated, and each case with a lost link ends with
// class 2, however well the rest went.
INSTANTIATE_TEST_SUITE_P(
    Table, Reconnects,
    ::testing::Values(
        // :GP; is lost with the connection; the peer accepts again at once,
        // so the first attempt a second later finds it.
        ReconnectCase{"tcpDroppedMidStep",
                      {kGp, kVer},
                      1,
                      0,
                      [](Bench& b) {
                        // The run must still be waiting for :GP; at 500. Its loss is reported by
                        // the link-lost record alone, without a command record.
                        b.device.replies.erase(":GP;");
                        b.loop.PostAfter(500, [&b] { b.port.DropConnection(); });
                      },
                      {kFrame, ":GP;", kFrame, ":VER;", ":NORM;"},
                      {"service-in ok", "link link-lost", "link-back ok", "service-in ok",
                       "command ok", "service-out ok"},
                      {0, 20, 1500, 1520, 1540},
                      2},
        // Pulled out at 30 and back at 3500: the attempts at 1030, 2030 and
        // 3030 fail, the one at 4030 opens it.
        ReconnectCase{"serialReplugged",
                      {kGp, kVer},
                      1,
                      0,
                      [](Bench& b) {
                        // Unanswered, so that losing the link at 30 leaves a step that stays open
                        // for good.
                        b.device.replies.erase(":GP;");
                        Unplugged(b, 30, 3500);
                      },
                      {kFrame, ":GP;", kFrame, ":VER;", ":NORM;"},
                      {"service-in ok", "link link-lost", "link-back ok", "service-in ok",
                       "command ok", "service-out ok"},
                      {0, 20, 4030, 4050, 4070},
                      2},
        // Lost between passes: the passes keep their cadence from the first.
        ReconnectCase{"betweenPasses",
                      {kVer},
                      3,
                      10000,
                      [](Bench& b) { Unplugged(b, 5000, 5500); },
                      {kFrame, ":VER;", kFrame, ":VER;", ":VER;", ":NORM;"},
                      {"service-in ok", "command ok", "link link-lost", "link-back ok",
                       "service-in ok", "command ok", "command ok", "service-out ok"},
                      {0, 20, 6000, 10020, 20020, 20040},
                      2},
        // Away over three passes' time: the next pass starts on the return,
        // the one after it a pass later; the missed ones come in no burst.
        ReconnectCase{"longerThanAPass",
                      {kVer},
                      4,
                      1000,
                      [](Bench& b) { Unplugged(b, 500, 3200); },
                      {kFrame, ":VER;", kFrame, ":VER;", ":VER;", ":VER;", ":NORM;"},
                      {"service-in ok", "command ok", "link link-lost", "link-back ok",
                       "service-in ok", "command ok", "command ok", "command ok", "service-out ok"},
                      {0, 20, 3500, 3520, 4520, 5520, 5540},
                      2},
        // Nothing was left to do: the run ends as without `reconnect`.
        ReconnectCase{"lostInTheLastStep",
                      {kGp},
                      1,
                      0,
                      [](Bench& b) {
                        // The same drop as in the first case, but here :GP; is the last step of
                        // the single pass, so no second request is written.
                        b.device.replies.erase(":GP;");
                        b.loop.PostAfter(500, [&b] { b.port.DropConnection(); });
                      },
                      {kFrame, ":GP;"},
                      {"service-in ok", "link link-lost"},
                      {0, 20},
                      2},
        // A link that never came up is a wrong address, not a lost device.
        ReconnectCase{"neverConnected",
                      {kGp},
                      1,
                      0,
                      [](Bench& b) {
                        // A confirmation at 20 would make this a link that had been up, and the
                        // run would then try to open it again.
                        b.device.replies.erase(kFrame);
                        b.loop.PostAfter(100, [&b] { b.port.RefuseConnection(); });
                      },
                      {kFrame},
                      {"link link-failed"},
                      {0},
                      3}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Lost at 500, the link is tried at 1500 without success and would be tried again at 2500. The
// interrupt at 2200 falls between the two and must not wait for the second.
TEST(DeviceRun, AnInterruptWhileReconnectingEndsTheRunAtOnce) {
  RunPlan plan;
  plan.steps = {kGp, kVer};
  plan.reconnect = true;
  Bench bench(plan);
  bench.device.replies.erase(":GP;");
  // The return lies far beyond the minute that Run allows, so the device does not come back in
  // this test.
  Unplugged(bench, 500, 1000000);
  bench.Run(/*interruptAt=*/2200);
  EXPECT_EQ(bench.port.written, (std::vector<std::string>{kFrame, ":GP;"}));
  EXPECT_EQ(bench.Verdicts(),
            (std::vector<std::string>{"service-in ok", "link link-lost", "link interrupted"}));
  EXPECT_EQ(bench.records.back().detail, run_texts::kInterruptedReconnecting);
  // The class comes from the lost link. The interrupt neither raises nor lowers it.
  EXPECT_EQ(bench.finished, std::vector<int>{2});
  // The turn that interrupts at 2200 still advances the clock by 1 before the loop sees that the
  // run has finished.
  EXPECT_EQ(bench.loop.Now(), 2201) << "ended at the interrupt, not at the next attempt";
  EXPECT_FALSE(bench.port.Open());
}

TEST(DeviceRun, TheLossNamesTheStepItCutOffAndTheReturnHowLongItTook) {
  RunPlan plan;
  plan.steps = {kGp, kVer};
  plan.reconnect = true;
  Bench bench(plan);
  bench.device.replies.erase(":GP;");
  Unplugged(bench, 30, 3500);
  bench.Run();
  // The confirmation, the loss, the return, the second confirmation, the answer to :VER; and the
  // leave.
  ASSERT_EQ(bench.records.size(), 6u);
  const Record& back = bench.records[2];
  // Counted from the loss to the new confirmation of service mode, not to the opening of the link
  // at 4030: 4050 - 30 = 4020.
  EXPECT_EQ(std::string(EventKey(back.event)), "link-back");
  // Lost at 30, confirmed again at 4050.
  EXPECT_EQ(back.elapsedMs, 4020);
  EXPECT_EQ(back.detail, std::string(run_texts::kLinkBackAfter) + "4020");
  // The loss names the step it left unanswered; the run went on after it.
  const Record& lost = bench.records[1];
  // The command and line of the step that was open at 30. No other record mentions :GP;, so this
  // is where a reader learns that it went unanswered.
  EXPECT_EQ(lost.command, ":GP;");
  EXPECT_EQ(lost.line, 1);
  EXPECT_NE(lost.detail.find(run_texts::kReconnecting), std::string::npos);
}

// Follows one answered command through the fields of its record, which the tables above reduce to
// an event and a verdict.
TEST(DeviceRun, RecordsWhatCameAndHowLongItTook) {
  RunPlan plan;
  plan.steps = {kGp};
  Bench bench(plan);
  bench.Run();
  ASSERT_EQ(bench.records.size(), 3u);
  const Record& gp = bench.records[1];
  EXPECT_EQ(gp.command, ":GP;");
  // The line as received, without its CR LF.
  EXPECT_EQ(gp.raw, "07050307");
  // The decoded text is kept exactly, with its leading and trailing spaces.
  EXPECT_EQ(gp.answer, " Gépcím:7   Átvitel: 9600   RF Power: +10   RF channel: 433,8 ");
  EXPECT_EQ(gp.line, 1);
  // From the write of :GP; at 20 to its answer at 40.
  EXPECT_EQ(gp.elapsedMs, 20);
  // This field and the next two repeat the identity that the bench gave the run.
  EXPECT_EQ(gp.device, "tcp:127.0.0.1:2301");
  EXPECT_EQ(gp.label, "egyes");
  EXPECT_EQ(gp.address, 7);
}

}  // namespace
}  // namespace zmt
