#pragma once
// The table at the end of a bench run: one row a device with its verdict,
// how many of its records did not hold and how long it took.
#include <string>
#include <vector>

#include "ctl/bench_run.h"

namespace zmt::ctl {

std::vector<std::string> SummaryTable(const std::vector<DeviceSummary>& devices);

}  // namespace zmt::ctl
