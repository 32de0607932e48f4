#pragma once
// The JUnit XML report a run leaves behind (--junit FILE): the devices'
// verdicts as they end, saved whole at the end of the run, an interrupted
// one too. A report that cannot be saved leaves the file that was there.
#include <optional>
#include <string>

#include "record/device_verdict.h"
#include "record/junit_xml.h"

namespace zmt::ctl {

class JunitOutput {
 public:
  explicit JunitOutput(std::string path) : path_(std::move(path)) {}

  void Add(const DeviceVerdict& verdict) { report_.Add(verdict); }
  // Nothing when saved; else the operator's Hungarian: what failed and what to do.
  std::optional<std::string> Save() const;

 private:
  std::string path_;
  JunitReport report_;
};

}  // namespace zmt::ctl
