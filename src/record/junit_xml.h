#pragma once
// The devices' verdicts as a JUnit XML report, the form build servers and
// test dashboards read: one test suite a device, one test case a step.
// Every text in it came from a device, a file or the operator: it is
// escaped, and a character XML 1.0 cannot hold at all is left out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "record/device_verdict.h"

namespace zmt {

// Text as XML character data (attribute: also for a quoted attribute value,
// where line breaks and tabs are kept as references).
std::string XmlEscaped(std::string_view text, bool attribute);

class JunitReport {
 public:
  // Kept as its XML at once: the verdict itself may go.
  void Add(const DeviceVerdict& verdict);
  std::string Document() const;
  std::size_t Suites() const { return suites_; }

 private:
  std::string body_;
  std::size_t suites_ = 0;
  std::size_t tests_ = 0;
  std::size_t failures_ = 0;
  std::size_t errors_ = 0;
  std::size_t skipped_ = 0;
  std::int64_t totalMs_ = 0;
};

}  // namespace zmt
