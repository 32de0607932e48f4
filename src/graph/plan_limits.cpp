#include "graph/plan_limits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/failure.h"
#include "core/texts.h"
#include "protocol/reading.h"
#include "script/script.h"

namespace zmt {
namespace {

std::string NotRead(const std::string& path, const std::string& why) {
  return std::string(texts::kGraphPlanNotRead) + "\n" + path + "\n" + why + "\n" +
         texts::kGraphPlanWhatToDo;
}

std::string WhyNotOpened(const std::string& path, int error) {
  // The shared wording serves a save, where a missing name means a missing
  // folder; a plan to read is simply not there.
  if (error == ENOENT) return texts::kGraphPlanMissing;
  return DescribeFileFailure(FailureOfFile(path, error));
}

}  // namespace

GraphPlan GraphPlanOf(const Script& plan) {
  GraphPlan graph{plan.name, {}};
  for (const Step& step : plan.steps) {
    const auto* command = std::get_if<CommandStep>(&step.what);
    if (!command || !command->measure) continue;
    const MeasureRule& rule = *command->measure;
    graph.limits.push_back({command->command.row,
                            ParameterSent(command->command.row, command->command.wire), rule.name,
                            rule.unit, rule.low, rule.high});
  }
  return graph;
}

std::variant<GraphPlan, std::string> ReadGraphPlan(const std::string& path) {
  // Not blocking: a pipe with no writer would hold the open, and the window
  // with it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return NotRead(path, WhyNotOpened(path, errno));
  struct stat about {};
  if (::fstat(fd, &about) != 0 || !S_ISREG(about.st_mode)) {
    ::close(fd);
    return NotRead(path, DescribeFileFailure(Failure(FailureKind::NotRegularFile)));
  }
  const auto read = ReadScript(fd);
  ::close(fd);
  if (const auto* error = std::get_if<ScriptError>(&read)) {
    return NotRead(path, ErrorText(*error));
  }
  return GraphPlanOf(std::get<Script>(read));
}

}  // namespace zmt
