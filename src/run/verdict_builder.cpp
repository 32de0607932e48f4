#include "run/verdict_builder.h"

#include <algorithm>
#include <utility>

namespace zmt {
namespace {

Outcome Worse(Outcome a, Outcome b) { return std::max(a, b); }

}  // namespace

VerdictBuilder::VerdictBuilder(DeviceVerdict start) : verdict_(std::move(start)) {
  verdict_.outcome = Outcome::Pass;
  verdict_.measurements.clear();
  verdict_.steps.clear();
  verdict_.omittedSteps = 0;
  verdict_.omittedMeasurements = 0;
}

void VerdictBuilder::Add(const Record& record) {
  // A device that says who it is names its verdict; the last word it said
  // counts, as a plan may write the identifier and read it back.
  if (!record.identifier.empty()) verdict_.identifier = record.identifier;
  verdict_.outcome = Worse(verdict_.outcome, OutcomeOf(record.verdict));
  if (record.measurement) {
    verdict_.outcome = Worse(verdict_.outcome, record.measurement->outcome);
    // The first ones are kept: the plan's order, and a run that polls for a
    // day has said what it measures long before its end.
    if (verdict_.measurements.size() < kMaxVerdictMeasurements) {
      verdict_.measurements.push_back(*record.measurement);
    } else {
      ++verdict_.omittedMeasurements;
    }
  }
  if (verdict_.steps.size() < kMaxVerdictSteps) {
    verdict_.steps.push_back(record);
  } else {
    ++verdict_.omittedSteps;
  }
}

DeviceVerdict VerdictBuilder::Finish(std::int64_t endMs) && {
  verdict_.endMs = endMs;
  return std::move(verdict_);
}

}  // namespace zmt
