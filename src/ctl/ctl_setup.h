#pragma once
// From the command line, the settings file and the environment to what the
// run needs: the devices with their links, and the plan every one of them
// runs. Everything the operator could have got wrong is found here, before
// any link opens or any byte is sent.
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ctl/bench_run.h"
#include "ctl/ctl_options.h"
#include "ctl/ctl_settings.h"
#include "run/run_plan.h"

namespace zmt::ctl {

struct RunSetup {
  std::vector<BenchDevice> devices;
  RunPlan plan;
  bool bench = false;  // from a devices file: records name devices, a summary ends the run
  VerdictStamp stamp;
};

struct SetupInputs {
  const CtlOptions* options = nullptr;
  SettingsDefaults defaults;
  const char* accessCodeEnvironment = nullptr;  // ZMT_ACCESS_CODE
  std::string hostName;   // the station, when neither option nor file names it
  std::string loginName;  // the operator, likewise
  // Reads a file the options name ("-": standard input) within `limit`
  // bytes; an error text when it cannot.
  std::function<std::variant<std::string, std::string>(const std::string& path, std::size_t limit)>
      readFile;
};

std::variant<RunSetup, UsageError> MakeSetup(const SetupInputs& inputs);

}  // namespace zmt::ctl
