#pragma once
// One value a run measured (a device's reading, or what the operator read
// off an instrument or answered), the limits it was held against, and
// whether it held.
#include <optional>
#include <string>

namespace zmt {

// Order matters: a verdict is the worst outcome its steps reached, and a
// failed measurement is a verdict reached even when the run then broke off.
enum class Outcome {
  Pass,     // every step held
  Error,    // the run could not tell: no link, no answer, an unsure line
  Aborted,  // ended from outside (Ctrl-C, SIGTERM) before a failure was seen
  Fail,     // a measurement or an expectation did not hold
};

// Where a measured value came from.
enum class MeasurementSource { Device, Operator };

struct Measurement {
  std::string name;  // as the plan names it ("Tápfeszültség"), or the command
  std::string unit;  // one of the plan language's units; may be empty
  MeasurementSource source = MeasurementSource::Device;
  std::optional<double> value;  // nothing when none was read (no answer, timeout)
  std::optional<double> low, high;
  Outcome outcome = Outcome::Pass;
  std::string detail;  // UTF-8: why it did not hold; empty when it did
  int line = 0;        // the plan's line
  int pass = 1;
};

}  // namespace zmt
