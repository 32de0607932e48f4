// A plan from its text through a device's run on the virtual clock: what
// goes on the wire, the verdicts, the measurements the records carry, the
// identifier every record carries once known, and the operator's answers.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/integer_text.h"
#include "ctl/plan_steps.h"
#include "event/error_reporter.h"
#include "event/handler_guard.h"
#include "event/headless/headless_loop.h"
#include "link/headless/headless_port.h"
#include "protocol/service_frame.h"
#include "record/device_verdict.h"
#include "record/record_format.h"
#include "run/device_run.h"
#include "support/recording_presenter.h"
#include "support/scripted_device.h"
#include "support/temp_dir.h"

namespace zmt {
namespace {

// The request every run is expected to write first. It is built for address 7, the same address
// the bench gives to both the device identity and the scripted device, so the three must change
// together.
const std::string kFrame = ServiceRequestFrame(kDefaultAccessCode, 7);

// An operator who answers each question with the next reply, after a
// second; a reply without an answer is a question nobody answered.
class ScriptedOperator : public OperatorQuestions {
 public:
  explicit ScriptedOperator(headless::HeadlessLoop& loop) : loop_(loop) {}
  // The reply is taken from the queue when the question is asked, not when it falls due, so the
  // order of `replies` is the order of the questions. The id is returned before `done` can run,
  // because the answer is only posted to the loop. Once the queue is empty, further questions get
  // a reply without an answer.
  Id Ask(OperatorQuestion question, std::function<void(OperatorReply)> done) override {
    asked.push_back(question);
    const Id id = ++last_;
    OperatorReply reply = replies.empty() ? OperatorReply{} : replies.front();
    if (!replies.empty()) replies.pop_front();
    loop_.PostAfter(1000, [this, id, reply, done] {
      // Only the last withdrawn id is kept. Ids start at 1, so the initial 0 matches no question.
      if (id != withdrawn) done(reply);
    });
    return id;
  }
  void Withdraw(Id id) override { withdrawn = id; }

  std::deque<OperatorReply> replies;
  std::vector<OperatorQuestion> asked;
  Id withdrawn = 0;

 private:
  headless::HeadlessLoop& loop_;
  Id last_ = 0;
};

// The parsed answer and the typed text are given separately, so nothing is parsed here. A test can
// show that the text reaches the record as typed, "9,5" beside 9.5.
OperatorReply Said(OperatorAnswer answer, std::string typed) {
  return OperatorReply{answer, std::move(typed), ""};
}
// The last field is the reason, which the tests expect again as the detail of both the record and
// its measurement.
OperatorReply Unanswered() { return OperatorReply{std::nullopt, "", "nem jött válasz"}; }

class PlanBench {
 public:
  // A script that does not parse fails the test and leaves the plan without steps or replies. With
  // `withOperator` false, `questions` is left as `RunPlan` sets it, which stands for a run with
  // nobody to ask.
  explicit PlanBench(const std::string& text, bool withOperator = true) {
    auto planned = ctl::StepsFromScript(text);
    if (auto* error = std::get_if<ctl::UsageError>(&planned)) {
      ADD_FAILURE() << error->message;
      return;
    }
    plan_.steps = std::get<ctl::ScriptPlan>(std::move(planned)).steps;
    plan_.accessCode = kDefaultAccessCode;
    if (withOperator) plan_.questions = &person;
    // The device answers in hexadecimal and the records are checked in decimal: 0x0CE4 is 3300 and
    // 0x02B0 is 688. The GDN reply, 0x00C0FFEE, shows up as identifier 12648430. Tests override or
    // erase these entries before `Run`.
    device.replies[":VDD;"] = "0CE4\r\n";   // 3300
    device.replies[":ADC1;"] = "02B0\r\n";  // 688
    device.replies[":GDN;"] = "00C0FFEE\r\n";
    device.replies[":CR;"] = "OK\r\n";
  }

  // Drives the run one virtual millisecond at a time until it reports its exit class. After 60000
  // steps it gives up and leaves `finished` empty, so a hung run fails on the expectations instead
  // of blocking. Scripted replies come after one second, well within that budget, whereas the
  // default question timeout of 300 s would not fit.
  void Run(std::optional<std::int64_t> interruptAt = std::nullopt) {
    run_.emplace(
        port, loop, [this] { return loop.Now(); }, DeviceIdentity{"tcp:127.0.0.1:2301", "egyes", 7},
        plan_, [this](const Record& r) { records.push_back(r); },
        [this](int exitClass) { finished.push_back(exitClass); });
    run_->Start();
    for (int ms = 0; ms < 60000 && finished.empty(); ++ms) {
      // The equality can't be stepped over because the clock moves by exactly 1 ms a turn. The
      // interrupt is given before the device answers in that same millisecond.
      if (interruptAt && loop.Now() == *interruptAt) run_->Interrupt();
      device.Answer();
      loop.Advance(1);
    }
  }

  // "event verdict [identifier] [measurement: name value outcome]".
  std::vector<std::string> Said() const {
    std::vector<std::string> out;
    for (const Record& r : records) {
      std::string text = std::string(EventKey(r.event)) + " " + VerdictKey(r.verdict);
      if (!r.identifier.empty()) text += " #" + r.identifier;
      if (const auto& m = r.measurement) {
        // A measurement without a value prints as "-". Yes and no print as 1 and 0, and " op"
        // marks a value that came from the operator rather than the device.
        text += " [" + m->name + " " + (m->value ? DecimalFractionText(*m->value) : "-") + " " +
                OutcomeKey(m->outcome) + (m->source == MeasurementSource::Operator ? " op" : "") +
                "]";
      }
      out.push_back(text);
    }
    return out;
  }

  // The declaration order matters. Each member below is built from references to those above it,
  // the loop first, and destruction runs in reverse, so the run at the very end goes before
  // everything it uses.
  headless::HeadlessLoop loop;
  test_support::RecordingPresenter presenter;
  ErrorReporter reporter{loop, presenter};
  HandlerGuard guard{reporter};
  headless::HeadlessPort port{loop, guard};
  test_support::ScriptedDevice device{port, loop, 7};
  ScriptedOperator person{loop};
  std::vector<Record> records;
  // A list rather than a single value, so that a run finishing twice would show in the
  // comparisons.
  std::vector<int> finished;

 private:
  RunPlan plan_;
  std::optional<DeviceRun> run_;
};

// 3300 lies within 3000..3600 and passes, 688 is above 600, and 3300 is just below 3300.5, which
// the plan writes with a decimal comma. The refused command has no value, yet its measurement
// counts as a fail, not an error. None of these stops the steps that follow.
TEST(PlanRun, MeasurementsAreHeldToTheirLimits) {
  PlanBench bench(
      "VDD measure \"Tápfeszültség\" mV 3000..3600\n"
      "ADC 1 measure \"ADC 1\" counts 100..600\n"
      "VDD measure Táp2 mV 3300,5..3400\n"
      "GDN measure Azonosító counts 0..10\n");
  bench.device.replies[":GDN;"] = "*\r\n";
  bench.Run();
  EXPECT_EQ(bench.Said(), (std::vector<std::string>{
                              "service-in ok",
                              "command ok [Tápfeszültség 3300 pass]",
                              "command failed [ADC 1 688 fail]",
                              "command failed [Táp2 3300 fail]",
                              "command refused [Azonosító - fail]",
                              "service-out ok",
                          }));
  // Record 0 is service-in, so here the record of plan line n is `records[n]`. That holds only
  // while each line yields one record; an assign yields two.
  const Record& adc = bench.records[2];
  EXPECT_EQ(adc.expect, "100..600 counts");
  EXPECT_EQ(adc.detail, "a mért érték kívül esik a határokon: 688 counts, 100..600 counts");
  EXPECT_EQ(adc.measurement->unit, "counts");
  EXPECT_EQ(adc.measurement->low, 100);
  EXPECT_EQ(adc.measurement->high, 600);
  EXPECT_EQ(adc.measurement->line, 2);
  // Exit class 1 is for a run with failures but no errors; the tests with an error expect 2.
  EXPECT_EQ(bench.finished, std::vector<int>{1});
}

// Silence is treated differently from a refusal: the measurement is an error and the run ends
// there. GP leaves no record, but service mode is still left.
TEST(PlanRun, AMeasurementWithoutAnAnswerIsAnError) {
  PlanBench bench("VDD measure Táp mV 3000..3600\nGP\n");
  bench.device.replies.erase(":VDD;");
  bench.Run();
  EXPECT_EQ(bench.Said(),
            (std::vector<std::string>{"service-in ok", "command no-answer [Táp - error]",
                                      "service-out ok"}));
}

// The first GP is recorded before the identifier is known and is not filled in afterwards. The
// identify record itself already carries it. 0xFFFFFFFE must read as 4294967294; taken as a signed
// 32-bit number it would be -2 and fall outside the limits.
TEST(PlanRun, EveryRecordAfterIdentifyCarriesTheIdentifierInDecimal) {
  PlanBench bench("GP\nidentify\nVER\nGDN measure Azonosító counts 4294967000..4294967295\n");
  bench.device.replies[":GDN;"] = "FFFFFFFE\r\n";  // 32 bits, not a negative number
  bench.Run();
  EXPECT_EQ(bench.port.written,
            (std::vector<std::string>{kFrame, ":GP;", ":GDN;", ":VER;", ":GDN;", ":NORM;"}));
  EXPECT_EQ(
      bench.Said(),
      (std::vector<std::string>{
          "service-in ok", "command ok", "command ok #4294967294", "command ok #4294967294",
          "command ok #4294967294 [Azonosító 4294967294 pass]", "service-out ok #4294967294"}));
}

// The refusal of GDN keeps VER off the wire, while `:NORM;` is still sent to leave service mode.
TEST(PlanRun, AnIdentifyThatIsNotAnsweredEndsTheRun) {
  PlanBench bench("identify\nVER\n");
  bench.device.replies[":GDN;"] = "*\r\n";
  bench.Run();
  EXPECT_EQ(bench.port.written, (std::vector<std::string>{kFrame, ":GDN;", ":NORM;"}));
}

// 41 goes out as eight hexadecimal digits, 00000029. The one plan line gives two records, the
// write and the read-back, and only from the read-back on do records carry #41. The counter file
// then holds the next number, 42.
TEST(PlanRun, AssignFromTheCounterWritesReadsBackAndIdentifies) {
  test_support::TempDir dir;
  const std::string counter = dir.Write("szamlalo.txt", "41\n");
  PlanBench bench("assign counter " + counter + "\nVER\n");
  bench.device.replies[":SDN00000029;"] = "OK\r\n";
  bench.device.replies[":GDN;"] = "00000029\r\n";
  bench.Run();
  EXPECT_EQ(bench.port.written,
            (std::vector<std::string>{kFrame, ":SDN00000029;", ":GDN;", ":VER;", ":NORM;"}));
  EXPECT_EQ(bench.Said(), (std::vector<std::string>{"service-in ok", "command ok", "command ok #41",
                                                    "command ok #41", "service-out ok #41"}));
  EXPECT_EQ(bench.records[2].expect, "41");
  EXPECT_EQ(dir.Read("szamlalo.txt"), "42\n");
}

// The write is acknowledged, but the default GDN reply reads back as 12648430 instead of 41. An
// acknowledgement alone is therefore not enough: the closing record carries no identifier either,
// and VER is not sent.
TEST(PlanRun, AReadBackThatDiffersFailsAndEndsTheRunUnidentified) {
  test_support::TempDir dir;
  const std::string counter = dir.Write("szamlalo.txt", "41\n");
  PlanBench bench("assign counter " + counter + "\nVER\n");
  bench.device.replies[":SDN00000029;"] = "OK\r\n";
  bench.Run();  // GDN still says C0FFEE
  EXPECT_EQ(bench.port.written,
            (std::vector<std::string>{kFrame, ":SDN00000029;", ":GDN;", ":NORM;"}));
  EXPECT_EQ(bench.Said(), (std::vector<std::string>{"service-in ok", "command ok", "command failed",
                                                    "service-out ok"}));
  EXPECT_EQ(bench.records[2].detail,
            "a visszaolvasott azonosító más: kiadott 41, visszaolvasott 12648430");
}

// The file is read before anything is assigned, so no SDN goes out and the file keeps its text.
// The size is asserted first because the next lines index into the records.
TEST(PlanRun, ACounterFileWithoutANumberEndsTheRunAsAnErrorWithNothingAssigned) {
  test_support::TempDir dir;
  const std::string counter = dir.Write("szamlalo.txt", "negyvenegy\n");
  PlanBench bench("assign counter " + counter + "\nVER\n");
  bench.Run();
  EXPECT_EQ(bench.port.written, (std::vector<std::string>{kFrame, ":NORM;"}));
  ASSERT_EQ(bench.records.size(), 3u);
  EXPECT_EQ(OutcomeOf(bench.records[1].verdict), Outcome::Error);
  EXPECT_TRUE(bench.records[1].detail.starts_with("Az azonosítók számlálófájlja (" + counter +
                                                  ") nem egy számot tartalmaz"))
      << bench.records[1].detail;
  EXPECT_EQ(bench.finished, std::vector<int>{2});
  EXPECT_EQ(dir.Read("szamlalo.txt"), "negyvenegy\n");
}

TEST(PlanRun, TheOperatorsAnswersAreMeasurements) {
  PlanBench bench(
      "identify\n"
      "ask yesno \"Világít a LED?\" timeout 60\n"
      "ask yesno \"Villog?\"\n"
      "CR expect ok\n"
      "ask value \"Kimenő teljesítmény\" dBm 8..12 \"Mennyi?\" timeout 120\n"
      "ask value P dBm 8..12 \"Mennyi most?\"\n"
      "ask yesno \"Kész?\"\n");
  bench.person.replies = {Said(true, "igen"), Said(false, "n"), Said(9.5, "9,5"),
                          Said(12.5, "12.5"), Unanswered()};
  bench.Run();
  EXPECT_EQ(bench.Said(), (std::vector<std::string>{
                              "service-in ok",
                              "command ok #12648430",
                              "command ok #12648430 [Világít a LED? 1 pass op]",
                              "command failed #12648430 [Villog? 0 fail op]",
                              "command ok #12648430",
                              "command ok #12648430 [Kimenő teljesítmény 9.5 pass op]",
                              "command failed #12648430 [P 12.5 fail op]",
                              "command no-answer #12648430 [Kész? - error op]",
                              "service-out ok #12648430",
                          }));
  ASSERT_EQ(bench.person.asked.size(), 5u);
  const OperatorQuestion& first = bench.person.asked[0];
  EXPECT_EQ(first.label, "egyes");
  EXPECT_EQ(first.link, "tcp:127.0.0.1:2301");
  EXPECT_EQ(first.identifier, "12648430");
  EXPECT_EQ(first.timeoutMs, 60000);
  // A question without a timeout of its own waits 300 s.
  EXPECT_EQ(bench.person.asked[1].timeoutMs, 300000);
  EXPECT_EQ(bench.person.asked[2].kind, AnswerKind::Value);
  EXPECT_EQ(bench.person.asked[2].unit, "dBm");
  EXPECT_EQ(bench.records[5].answer, "9,5");
  EXPECT_EQ(bench.records[5].expect, "8..12 dBm");
  EXPECT_EQ(bench.records[7].detail, "nem jött válasz");
  EXPECT_EQ(bench.records[7].measurement->detail, "nem jött válasz");
  // The run holds both failed answers and an unanswered one; the error outranks the failures, so
  // the class is 2 and not 1.
  EXPECT_EQ(bench.finished, std::vector<int>{2});
}

// The typed "$1234" is 0x1234, sent as 00001234 and carried by the records in decimal as 4660.
TEST(PlanRun, AnIdentifierTheOperatorGivesIsWrittenAndReadBack) {
  PlanBench bench("assign ask \"Olvassa be a vonalkódot\"\nVER\n");
  bench.person.replies = {Said(std::uint32_t{0x1234}, "$1234")};
  bench.device.replies[":SDN00001234;"] = "OK\r\n";
  bench.device.replies[":GDN;"] = "00001234\r\n";
  bench.Run();
  EXPECT_EQ(bench.port.written,
            (std::vector<std::string>{kFrame, ":SDN00001234;", ":GDN;", ":VER;", ":NORM;"}));
  EXPECT_EQ(bench.person.asked.at(0).kind, AnswerKind::Identifier);
  EXPECT_EQ(bench.records.back().identifier, "4660");
}

// Unlike an unanswered `ask`, an unanswered `assign` ends the run: VER is not sent.
TEST(PlanRun, AnUnansweredIdentifierQuestionAssignsNothing) {
  PlanBench bench("assign ask \"Olvassa be a vonalkódot\"\nVER\n");
  bench.person.replies = {Unanswered()};
  bench.Run();
  EXPECT_EQ(bench.port.written, (std::vector<std::string>{kFrame, ":NORM;"}));
  EXPECT_EQ(bench.Said(),
            (std::vector<std::string>{"service-in ok", "command no-answer", "service-out ok"}));
}

// The question still leaves a measurement, with outcome error, and VER is sent after it.
TEST(PlanRun, WithoutAnOperatorEveryQuestionEndsUnansweredAndTheRunGoesOn) {
  PlanBench bench("ask yesno \"LED?\"\nVER\n", false);
  bench.Run();
  EXPECT_EQ(bench.port.written, (std::vector<std::string>{kFrame, ":VER;", ":NORM;"}));
  EXPECT_EQ(bench.records.at(1).verdict, Verdict::NoAnswer);
  EXPECT_EQ(bench.records.at(1).measurement->outcome, Outcome::Error);
}

// The interrupt at 500 ms falls before the reply, which is due a second after the question. The
// withdrawn id is 1, the first one given out. The interrupted record has no measurement, and VER
// is skipped.
TEST(PlanRun, AnInterruptWhileAskingWithdrawsTheQuestionAndLeavesServiceMode) {
  PlanBench bench("ask yesno \"LED?\"\nVER\n");
  bench.person.replies = {Said(true, "igen")};
  bench.Run(500);
  EXPECT_EQ(bench.person.withdrawn, 1u);
  EXPECT_EQ(bench.port.written, (std::vector<std::string>{kFrame, ":NORM;"}));
  EXPECT_EQ(bench.Said(),
            (std::vector<std::string>{"service-in ok", "command interrupted", "service-out ok"}));
}

}  // namespace
}  // namespace zmt
