// What ends the graph's repetition of Küldés, told by events.
#include "graph/poll_gate.h"

#include <gtest/gtest.h>

#include "protocol/reading.h"

namespace zmt {
namespace {

Reading Refusal() {
  Reading reading;
  reading.refused = true;
  return reading;
}

Reading Number(std::int32_t value) {
  Reading reading;
  reading.value = value;
  return reading;
}

TEST(PollGate, ARefusalToAPressInServiceModeEndsTheRound) {
  PollGate gate;
  EXPECT_EQ(gate.BeforePress(true, false), PollVerdict::Press);
  gate.OnReading(Refusal());
  EXPECT_EQ(gate.BeforePress(true, false), PollVerdict::Refused);
  // A new round starts clean, though the refusal is still what came last.
  gate.Restart();
  EXPECT_EQ(gate.BeforePress(true, false), PollVerdict::Press);
  EXPECT_EQ(gate.BeforePress(true, false), PollVerdict::Press);
}

TEST(PollGate, OnlyTheLastAnswerSinceThePressCounts) {
  PollGate gate;
  EXPECT_EQ(gate.BeforePress(true, false), PollVerdict::Press);
  gate.OnReading(Refusal());
  gate.OnReading(Number(683));
  EXPECT_EQ(gate.BeforePress(true, false), PollVerdict::Press);
  // The press belongs to a new answer: a refusal before it is over.
  gate.OnReading(Refusal());
  EXPECT_EQ(gate.BeforePress(true, false), PollVerdict::Refused);
}

TEST(PollGate, TheEndOfServiceModeAndALostLinkEndTheRound) {
  PollGate gate;
  EXPECT_EQ(gate.BeforePress(true, false), PollVerdict::Press);
  EXPECT_EQ(gate.BeforePress(false, false), PollVerdict::ServiceEnded);
  // Not in service mode at the press: nothing ended, the press shows why.
  EXPECT_EQ(gate.BeforePress(false, false), PollVerdict::Press);
  EXPECT_EQ(gate.BeforePress(true, true), PollVerdict::LinkLost);
  EXPECT_EQ(gate.BeforePress(false, true), PollVerdict::LinkLost);
}

}  // namespace
}  // namespace zmt
