// The readable form's last line of a device: enough to scan a long run by,
// one line whatever the device or the devices file put into it.
#include <gtest/gtest.h>

#include "ctl/summary_table.h"

namespace zmt::ctl {
namespace {

Measurement Measured(const char* name, double value, Outcome outcome) {
  Measurement m;
  m.name = name;
  m.unit = "V";
  m.value = value;
  m.low = 3.2;
  m.high = 3.4;
  m.outcome = outcome;
  return m;
}

TEST(VerdictLine, NamesTheDeviceItsOutcomeAndWhatDidNotHold) {
  DeviceVerdict v;
  v.identifier = "1234567";
  v.label = "pad 1";
  v.link = "tcp:127.0.0.1:2301";
  v.outcome = Outcome::Fail;
  v.measurements = {Measured("Táp", 3.3, Outcome::Pass), Measured("Táp2", 3.1, Outcome::Fail),
                    Measured("Táp3", 3.5, Outcome::Fail)};
  EXPECT_EQ(VerdictLine(v),
            "Ítélet: 1234567 (pad 1)  tcp:127.0.0.1:2301  NEM FELELT MEG  nem teljesült: "
            "Táp2 3.1 V [3.2..3.4]; Táp3 3.5 V [3.2..3.4]");
}

// A failed expectation or a refusal fails the device too, and is named
// after the failed measurements; a step that only could not tell is not.
TEST(VerdictLine, NamesTheCommandsThatFailedTheirExpectation) {
  DeviceVerdict v;
  v.identifier = "7";
  v.link = "tcp:h:23";
  v.outcome = Outcome::Fail;
  v.measurements = {Measured("Táp", 3.1, Outcome::Fail)};
  Record held, failed, refused, silent;
  held.line = 2;
  held.command = ":VER;";
  failed.line = 3;
  failed.command = ":GP;";
  failed.verdict = Verdict::Failed;
  refused.line = 5;
  refused.command = ":CR;";
  refused.verdict = Verdict::Refused;
  silent.line = 6;
  silent.command = ":VDD;";
  silent.verdict = Verdict::NoAnswer;
  v.steps = {held, failed, refused, silent};
  EXPECT_EQ(VerdictLine(v),
            "Ítélet: 7  tcp:h:23  NEM FELELT MEG  nem teljesült: Táp 3.1 V [3.2..3.4]; "
            "3. sor: GP; 5. sor: CR");
}

TEST(VerdictLine, StaysOneShortLineForHostileTextAndManyFailures) {
  DeviceVerdict v;
  v.label = "a\nb\x1B[2J";
  v.link = "serial:/dev/ttyUSB0";
  v.outcome = Outcome::Fail;
  for (int i = 0; i < 25; ++i) v.measurements.push_back(Measured("m\r", 1, Outcome::Fail));
  const std::string line = VerdictLine(v);
  EXPECT_EQ(line.find_first_of("\r\n\x1B"), std::string::npos) << line;
  EXPECT_EQ(line.rfind("Ítélet: - (a b", 0), 0u) << line;
  EXPECT_NE(line.find("; és még 15"), std::string::npos) << line;
  EXPECT_LT(line.size(), 400u);
}

TEST(VerdictLine, SaysWhenTheRunCouldNotTell) {
  DeviceVerdict v;
  v.link = "tcp:h:23";
  v.outcome = Outcome::Error;
  EXPECT_EQ(VerdictLine(v), "Ítélet: -  tcp:h:23  HIBA, NINCS ÍTÉLET");
}

}  // namespace
}  // namespace zmt::ctl
