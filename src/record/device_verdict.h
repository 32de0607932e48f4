#pragma once
// One device's run as a commissioning station keeps it: who the device is,
// where and by whom it was checked, against which plan, what was measured
// against which limits, and the one outcome a person or a database reads.
// Everything that stores or writes a run's result (JSON, JUnit, the
// history) reads this and nothing else.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "record/record.h"

namespace zmt {

// A run's records and measurements kept for its verdict are bounded, so a
// run that polls for a day holds a bounded verdict: past these, only the
// counts grow and the outcome still counts every step.
inline constexpr std::size_t kMaxVerdictSteps = 10000;
inline constexpr std::size_t kMaxVerdictMeasurements = 10000;

struct DeviceVerdict {
  std::string identifier;  // the device's own (GDN), decimal; empty until read
  std::string link;        // "tcp:HOST:PORT" or "serial:PATH"
  std::string label;
  int address = 0;
  std::string station;
  std::string operatorName;
  std::string plan;          // the plan's name
  std::string planHash;      // SHA-256 of the plan's text, lower-case hexadecimal
  std::int64_t startMs = 0;  // wall clock, milliseconds since the Unix epoch
  std::int64_t endMs = 0;
  Outcome outcome = Outcome::Pass;
  std::vector<Measurement> measurements;
  std::vector<Record> steps;
  std::size_t omittedSteps = 0;         // past kMaxVerdictSteps
  std::size_t omittedMeasurements = 0;  // past kMaxVerdictMeasurements
};

// "pass", "fail", "error", "aborted": stable, for machines and databases.
const char* OutcomeKey(Outcome outcome);
// The operator's Hungarian word.
const char* OutcomeText(Outcome outcome);
// The outcome a step's verdict gives its device.
Outcome OutcomeOf(Verdict verdict);

}  // namespace zmt
