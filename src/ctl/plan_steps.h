#pragma once
// The steps of a run, from a script or from the command line's words, each
// command with the check of its expectation.
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ctl/ctl_options.h"
#include "run/run_plan.h"

namespace zmt::ctl {

// Read one byte past this, so a script that is too big is told so.
std::size_t MaxScriptFileBytes();

// A script's steps with what it says of the whole plan.
struct ScriptPlan {
  std::vector<RunStep> steps;
  std::string name;  // "plan NAME"; empty when it has none
  bool reconnect = false;
};

std::variant<ScriptPlan, UsageError> StepsFromScript(std::string_view text);
std::variant<std::vector<RunStep>, UsageError> StepsFromWords(
    const std::vector<std::string>& words);

}  // namespace zmt::ctl
