#pragma once
// What a plan says of the readings the graph draws: each measured command's
// name, unit and limits, matched to a series by its command and parameter
// (so ":ADC01;" typed in the window is the plan's "ADC 1"). The plan is the
// script zmtctl runs, read by its parser; the file is bounded as zmtctl
// bounds it, and only a regular file is read, so a pipe or a device picked
// by mistake neither blocks the window nor feeds it without end.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zmt {

struct Script;

struct PlanLimit {
  int row = -1;
  std::optional<std::int64_t> parameter;
  std::string name;
  std::string unit;
  double low = 0;
  double high = 0;
  friend bool operator==(const PlanLimit&, const PlanLimit&) = default;
};

struct GraphPlan {
  std::string name;  // "plan NAME"; empty when the plan has none
  std::vector<PlanLimit> limits;
  friend bool operator==(const GraphPlan&, const GraphPlan&) = default;
};

// The measured commands, in the plan's order. The operator's answers
// ("ask value") are no readings of the device and are left out.
GraphPlan GraphPlanOf(const Script& plan);

// The plan in the file, or why it cannot be used, in Hungarian: what went
// wrong (the file, or the line and what is wrong with it) and what to do.
std::variant<GraphPlan, std::string> ReadGraphPlan(const std::string& path);

}  // namespace zmt
