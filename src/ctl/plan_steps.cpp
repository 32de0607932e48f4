#include "ctl/plan_steps.h"

#include <memory>

#include "protocol/catalogue.h"
#include "script/command_words.h"
#include "script/expectation.h"
#include "script/script.h"

namespace zmt::ctl {
namespace {

RunStep CommandStepOf(const PlannedCommand& command, int line) {
  RunStep step;
  step.line = line;
  step.row = command.row;
  step.wire = command.wire;
  return step;
}

}  // namespace

std::size_t MaxScriptFileBytes() { return kMaxScriptBytes; }

std::variant<std::vector<RunStep>, UsageError> StepsFromScript(std::string_view text) {
  auto parsed = ParseScript(text);
  if (const auto* error = std::get_if<ScriptError>(&parsed)) return UsageError{ErrorText(*error)};
  static const ParamKindList kinds = BuildParamKinds();
  std::vector<RunStep> steps;
  for (const Step& s : std::get<Script>(parsed).steps) {
    if (const auto* wait = std::get_if<WaitStep>(&s.what)) {
      RunStep step;
      step.line = s.line;
      step.waitMs = wait->ms;
      steps.push_back(std::move(step));
      continue;
    }
    const auto& command = std::get<CommandStep>(s.what);
    RunStep step = CommandStepOf(command.command, s.line);
    if (command.expect) {
      step.expect = command.expect->written;
      const auto expectation = std::make_shared<const Expectation>(*command.expect);
      const int row = command.command.row;
      step.mismatch = [expectation, row](std::optional<std::string_view> line) {
        return Mismatch(*expectation, row, line, kinds);
      };
    }
    steps.push_back(std::move(step));
  }
  return steps;
}

std::variant<std::vector<RunStep>, UsageError> StepsFromWords(
    const std::vector<std::string>& words) {
  auto planned = PlanCommandWords(words);
  if (const auto* error = std::get_if<PlanError>(&planned)) return UsageError{error->message};
  std::vector<RunStep> steps;
  for (const PlannedCommand& command : std::get<std::vector<PlannedCommand>>(planned)) {
    steps.push_back(CommandStepOf(command, 0));
  }
  return steps;
}

}  // namespace zmt::ctl
