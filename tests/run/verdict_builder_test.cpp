// A device's records folded into its verdict: the worst outcome in the
// order the verdict gives them, its measurements, and its bounds.
#include "run/verdict_builder.h"

#include <gtest/gtest.h>

#include <vector>

namespace zmt {
namespace {

// Feeds records to a VerdictBuilder one by one with Add, then closes it with Finish, which takes
// the end time and is called on a moved builder, so nothing is added afterwards. The table test
// turns short step lists into records and checks only the resulting outcome and the step count.
// The other tests check what is carried over from the starting verdict, which identifier wins, and
// that steps beyond the bounds are counted and still weigh in the outcome.
struct Step {
  Verdict verdict;
  std::optional<Outcome> measured;  // the step's measurement, when it measured
};

// One row of the table: the steps in the order they ran, and the outcome they must fold into.
struct Case {
  const char* what;
  std::vector<Step> steps;
  Outcome outcome;
};

Record RecordOf(const Step& step) {
  Record r;
  r.verdict = step.verdict;
  // Without a measurement the record's optional stays empty, so the step's verdict alone decides.
  if (step.measured) {
    Measurement m;
    m.name = "Tápfeszültség";
    m.outcome = *step.measured;
    r.measurement = m;
  }
  return r;
}

class VerdictOutcomes : public ::testing::TestWithParam<Case> {};

TEST_P(VerdictOutcomes, AreTheWorstOfTheSteps) {
  VerdictBuilder builder{DeviceVerdict{}};
  for (const Step& step : GetParam().steps) builder.Add(RecordOf(step));
  const DeviceVerdict verdict = std::move(builder).Finish(0);
  // Compared by key so that a mismatch prints words; the std::string makes it a comparison of
  // text.
  EXPECT_EQ(OutcomeKey(verdict.outcome), std::string(OutcomeKey(GetParam().outcome)));
  EXPECT_EQ(verdict.steps.size(), GetParam().steps.size());
}

using V = Verdict;
using O = Outcome;
// The rows fix the order Fail, Aborted, Error, Pass, from worst to best. A failure outweighs a
// later break, while a break outweighs a missing answer. An answered step still fails the device
// when its measurement did, and no steps at all is a pass.
INSTANTIATE_TEST_SUITE_P(
    Table, VerdictOutcomes,
    ::testing::Values(
        Case{"every step held", {{V::Ok, {}}, {V::Ok, O::Pass}, {V::Ok, {}}}, O::Pass},
        Case{"no steps at all", {}, O::Pass},
        Case{"no answer", {{V::Ok, {}}, {V::NoAnswer, {}}, {V::Ok, {}}}, O::Error},
        Case{"no link", {{V::LinkFailed, {}}}, O::Error},
        Case{"an unsure line", {{V::Ok, {}}, {V::Uncertain, {}}}, O::Error},
        Case{"a refusal", {{V::Ok, {}}, {V::Refused, {}}}, O::Fail},
        Case{"failed, then broken off",
             {{V::Ok, {}}, {V::Failed, {}}, {V::Interrupted, {}}, {V::Ok, {}}},
             O::Fail},
        Case{"broken off before any failure", {{V::Ok, {}}, {V::Interrupted, {}}}, O::Aborted},
        Case{"no answer, then broken off", {{V::NoAnswer, {}}, {V::Interrupted, {}}}, O::Aborted},
        Case{"a measurement out of its limits on an answered step",
             {{V::Ok, {}}, {V::Ok, O::Fail}, {V::Ok, O::Pass}},
             O::Fail},
        Case{"a measurement that could not be read", {{V::Ok, O::Error}}, O::Error},
        Case{"a failed measurement outweighs a lost link",
             {{V::Ok, O::Fail}, {V::LinkLost, {}}},
             O::Fail}),
    [](const auto& testInfo) { return "Case" + std::to_string(testInfo.index); });

TEST(VerdictBuilder, KeepsWhoWhereAndWhatWasMeasuredAndTakesTheDevicesLastIdentifier) {
  DeviceVerdict start;
  start.link = "tcp:127.0.0.1:2301";
  start.label = "pad 1";
  start.address = 7;
  start.station = "állomás 3";
  start.operatorName = "kovacs";
  start.plan = "beüzemelés";
  start.planHash = "ab";
  start.startMs = 1000;
  VerdictBuilder builder(start);
  // Adds a record with an optional measurement, so that identifiers and values can come in
  // different records.
  const auto add = [&builder](const char* identifier, std::optional<double> value) {
    Record r;
    r.identifier = identifier;
    if (value) {
      Measurement m;
      m.name = "Tápfeszültség";
      m.value = value;
      r.measurement = m;
    }
    builder.Add(r);
  };
  add("", std::nullopt);
  add("1234567", 3.3);
  add("", 3.4);                  // a record that does not name it does not forget it
  add("7654321", std::nullopt);  // the plan wrote a new one
  add("", std::nullopt);
  // Five records went in and two of them measured, hence five steps and two measurements below.
  // The identifier is the last one that was not empty.
  const DeviceVerdict v = std::move(builder).Finish(2500);
  EXPECT_EQ(v.identifier, "7654321");
  EXPECT_EQ(v.link, start.link);
  EXPECT_EQ(v.label, start.label);
  EXPECT_EQ(v.address, 7);
  EXPECT_EQ(v.station, start.station);
  EXPECT_EQ(v.operatorName, start.operatorName);
  EXPECT_EQ(v.plan, start.plan);
  EXPECT_EQ(v.planHash, "ab");
  EXPECT_EQ(v.startMs, 1000);
  EXPECT_EQ(v.endMs, 2500);
  // Asserted, not expected, because the next lines index into the list.
  ASSERT_EQ(v.measurements.size(), 2u);
  EXPECT_EQ(v.measurements[0].value, 3.3);
  EXPECT_EQ(v.measurements[1].value, 3.4);
  EXPECT_EQ(v.steps.size(), 5u);
}

TEST(VerdictBuilder, ABoundedVerdictStillCountsEveryStep) {
  VerdictBuilder builder{DeviceVerdict{}};
  Record measured;
  // Even an empty measurement counts as one, so each of these records uses up a step and a
  // measurement.
  measured.measurement = Measurement{};
  for (std::size_t i = 0; i < kMaxVerdictSteps + 4; ++i) builder.Add(measured);
  Record failed;
  failed.verdict = Verdict::Failed;
  failed.command = ":GP;";
  builder.Add(failed);  // past the bound: omitted, yet the device failed
  const DeviceVerdict v = std::move(builder).Finish(0);
  EXPECT_EQ(v.steps.size(), kMaxVerdictSteps);
  // Four measured records and the failed one lie past the bound, 4 + 1 = 5. The failed one carries
  // no measurement, so it is not part of the omitted measurements.
  EXPECT_EQ(v.omittedSteps, 5u);
  EXPECT_EQ(v.measurements.size(), kMaxVerdictMeasurements);
  EXPECT_EQ(v.omittedMeasurements, kMaxVerdictSteps + 4 - kMaxVerdictMeasurements);
  // The only failure is in an omitted step, so the outcome must be folded before the bound drops
  // the record.
  EXPECT_EQ(v.outcome, Outcome::Fail);
}

}  // namespace
}  // namespace zmt
