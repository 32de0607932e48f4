/*
 * Folds a device's records into one verdict: Begin clears it and names the device, Add takes each
 * record in turn, and Finish hands the result over and leaves an empty one. The outcome only ever
 * gets worse between Begin and Finish.
 */
#include "ctl/records_verdict.h"

#include <algorithm>

namespace zmt::ctl {

void RecordsVerdict::Begin(const std::string& link, const std::string& label, int address,
                           std::int64_t startMs) {
  verdict_ = DeviceVerdict{};
  verdict_.link = link;
  verdict_.label = label;
  verdict_.address = address;
  verdict_.startMs = startMs;
}

void RecordsVerdict::Add(const Record& record) {
  // A record's own identifier replaces whatever was found before, while an answer to :GDN; fills
  // only an empty one, and only when it is 1 to 20 decimal digits.
  if (!record.identifier.empty()) {
    verdict_.identifier = record.identifier;
  } else if (verdict_.identifier.empty() && record.event == RecordEvent::Command &&
             record.command == ":GDN;" && record.verdict == Verdict::Ok && !record.answer.empty() &&
             record.answer.size() <= 20 &&
             record.answer.find_first_not_of("0123456789") == std::string::npos) {
    verdict_.identifier = record.answer;
  }
  // Outcomes are ordered from the best to the worst.
  verdict_.outcome = std::max(verdict_.outcome, OutcomeOf(record.verdict));
  if (record.measurement) {
    verdict_.outcome = std::max(verdict_.outcome, record.measurement->outcome);
    // The outcome was raised above, so a measurement past the bound still counts towards it; only
    // its details are dropped and the omission counted.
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

DeviceVerdict RecordsVerdict::Finish(std::int64_t endMs) {
  verdict_.endMs = endMs;
  DeviceVerdict done = std::move(verdict_);
  verdict_ = DeviceVerdict{};
  return done;
}

}  // namespace zmt::ctl
