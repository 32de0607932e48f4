#pragma once
// One device's records, in the order they came, folded into its verdict:
// the worst outcome any step reached, what it measured, and its steps, kept
// within the verdict's bounds however long the run went on.
#include <cstdint>
#include <string>

#include "record/device_verdict.h"

namespace zmt {

class VerdictBuilder {
 public:
  // `start` carries who, where, by whom and against which plan; its
  // outcome, measurements and steps are the builder's to fill.
  explicit VerdictBuilder(DeviceVerdict start);

  void Add(const Record& record);
  // The verdict as it stands, its end at `endMs`.
  DeviceVerdict Finish(std::int64_t endMs) &&;

  Outcome CurrentOutcome() const { return verdict_.outcome; }

 private:
  DeviceVerdict verdict_;
};

}  // namespace zmt
