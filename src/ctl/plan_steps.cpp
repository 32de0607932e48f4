/*
 * Translates parsed scripts and command-line words into the flat list of RunStep values that a run
 * carries out. StepsFromScript maps each kind of script step through a small builder and keeps its
 * line number, while StepsFromWords yields plain commands only. Parse errors from either source
 * are passed on as a UsageError, and no partial plan is returned.
 */
#include "ctl/plan_steps.h"

#include <memory>

#include "protocol/catalogue.h"
#include "script/command_words.h"
#include "script/expectation.h"
#include "script/script.h"

namespace zmt::ctl {
namespace {

// Leaves the action at RunStep's default; the other builders here set it explicitly.
RunStep CommandStepOf(const PlannedCommand& command, int line) {
  RunStep step;
  step.line = line;
  step.row = command.row;
  step.wire = command.wire;
  return step;
}

MeasureLimits LimitsOf(const MeasureRule& rule) {
  return MeasureLimits{rule.name, rule.unit, rule.low, rule.high, rule.written};
}

RunStep IdentityStep(int line) {
  RunStep step;
  step.line = line;
  step.action = StepAction::Identify;
  step.row = RowOf("GDN");
  step.wire = kReadIdentifierCommand;
  return step;
}

// Unlike IdentityStep, this leaves the wire text unset: the step carries only where the identifier
// comes from, a counter file or a question to the operator.
RunStep AssignStepOf(const AssignStep& assign, int line) {
  RunStep step;
  step.line = line;
  step.row = RowOf("SDN");
  if (assign.source == AssignStep::Source::Counter) {
    step.action = StepAction::AssignCounter;
    step.counterPath = assign.path;
  } else {
    step.action = StepAction::AssignAsk;
    step.question = assign.question;
    step.questionTimeoutMs = assign.timeoutMs;
  }
  return step;
}

// Limits are filled in only for a value question; a yes/no answer has nothing to measure.
RunStep AskStepOf(const AskStep& ask, int line) {
  RunStep step;
  step.line = line;
  step.question = ask.question;
  step.questionTimeoutMs = ask.timeoutMs;
  if (ask.kind == AskStep::Kind::YesNo) {
    step.action = StepAction::AskYesNo;
  } else {
    step.action = StepAction::AskValue;
    step.measure = LimitsOf(ask.measure);
  }
  return step;
}

}  // namespace

std::size_t MaxScriptFileBytes() { return kMaxScriptBytes; }

std::variant<ScriptPlan, UsageError> StepsFromScript(std::string_view text) {
  auto parsed = ParseScript(text);
  if (const auto* error = std::get_if<ScriptError>(&parsed)) return UsageError{ErrorText(*error)};
  // Refers into `parsed`, which must therefore stay alive and unchanged until the loop is done.
  const Script& script = std::get<Script>(parsed);
  ScriptPlan plan;
  plan.name = script.name;
  plan.reconnect = script.reconnect;
  std::vector<RunStep>& steps = plan.steps;
  for (const Step& s : script.steps) {
    if (const auto* wait = std::get_if<WaitStep>(&s.what)) {
      // A wait carries just its line and duration, with no row or wire text.
      RunStep step;
      step.line = s.line;
      step.waitMs = wait->ms;
      steps.push_back(std::move(step));
      continue;
    }
    if (std::holds_alternative<IdentifyStep>(s.what)) {
      steps.push_back(IdentityStep(s.line));
      continue;
    }
    if (const auto* assign = std::get_if<AssignStep>(&s.what)) {
      steps.push_back(AssignStepOf(*assign, s.line));
      continue;
    }
    if (const auto* ask = std::get_if<AskStep>(&s.what)) {
      steps.push_back(AskStepOf(*ask, s.line));
      continue;
    }
    // Every other kind has been handled above. A new kind of step needs its own branch before this
    // line, or std::get throws.
    const auto& command = std::get<CommandStep>(s.what);
    RunStep step = CommandStepOf(command.command, s.line);
    // Limits and expectation are independent: a command may have either, both or neither.
    if (command.measure) step.measure = LimitsOf(*command.measure);
    if (command.expect) {
      step.expect = command.expect->written;
      // The check runs after the parsed script is gone, so it owns a copy of the expectation.
      // Copies of the step share that one immutable object.
      const auto expectation = std::make_shared<const Expectation>(*command.expect);
      const int row = command.command.row;
      step.mismatch = [expectation, row](std::optional<std::string_view> line) {
        return Mismatch(*expectation, row, line, CatalogueParamKinds());
      };
    }
    steps.push_back(std::move(step));
  }
  return plan;
}

std::variant<std::vector<RunStep>, UsageError> StepsFromWords(
    const std::vector<std::string>& words) {
  auto planned = PlanCommandWords(words);
  if (const auto* error = std::get_if<PlanError>(&planned)) return UsageError{error->message};
  std::vector<RunStep> steps;
  for (const PlannedCommand& command : std::get<std::vector<PlannedCommand>>(planned)) {
    // Words have no script line, so 0 stands in for it.
    steps.push_back(CommandStepOf(command, 0));
  }
  return steps;
}

}  // namespace zmt::ctl
