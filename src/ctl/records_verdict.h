#pragma once
// A device's verdict gathered from its records as they come, for the
// bench's history. A stop-gap until the run gives its per-device verdict
// itself: it reads the identifier from a record that carries one or from
// the answer to GDN, keeps the records' measurements, and takes the worst
// outcome of the steps. Bounded as a verdict is.
#include <cstdint>
#include <string>

#include "record/device_verdict.h"

namespace zmt::ctl {

class RecordsVerdict {
 public:
  // `startMs`: wall clock, milliseconds since the Unix epoch.
  void Begin(const std::string& link, const std::string& label, int address, std::int64_t startMs);
  void Add(const Record& record);
  // The verdict at `endMs`; the next Begin starts afresh.
  DeviceVerdict Finish(std::int64_t endMs);

 private:
  DeviceVerdict verdict_;
};

}  // namespace zmt::ctl
