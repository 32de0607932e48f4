#pragma once
// The table at the end of a bench run: one row a device with its verdict,
// how many of its records did not hold and how long it took; and the line
// that ends each device's records.
#include <string>
#include <vector>

#include "ctl/bench_run.h"

namespace zmt::ctl {

std::vector<std::string> SummaryTable(const std::vector<DeviceSummary>& devices);

// The readable form's last line of a device, to scan a long output by: who
// the device is, its outcome, and what it measured out of bounds.
std::string VerdictLine(const DeviceVerdict& verdict);

}  // namespace zmt::ctl
