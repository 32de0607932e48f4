#pragma once
// What one run does with a device: the steps in order, how many times, and
// the rules of waiting. Made once and shared by every device of a bench.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/console_state.h"
#include "core/service_timeout.h"
#include "run/operator_questions.h"

namespace zmt {

// What a step does when it is not a pause or a plain command.
enum class StepAction {
  Command,        // wire, checked by mismatch or held to measure
  Identify,       // wire is GDN: its answer is the device's identifier from then on
  AssignCounter,  // the next number of counterPath, written with SDN, read back with GDN
  AssignAsk,      // the number the operator gives, written and read back likewise
  AskYesNo,       // a question for the operator: yes holds
  AskValue,       // a value the operator reads off an instrument, held to measure
};

// A value's name, unit and the limits it must lie within (inclusive).
struct MeasureLimits {
  std::string name;
  std::string unit;
  double low = 0;
  double high = 0;
  std::string written;  // the limits as the plan has them
};

struct RunStep {
  int line = 0;                        // in the script; 0 for the command line
  std::optional<std::int64_t> waitMs;  // a pause in place of a command
  int row = -1;                        // the command's row in the catalogue
  std::string wire;                    // the command as it goes on the wire
  std::string expect;                  // the expectation as written; empty: none
  // Why the answer line (nothing: none came) does not meet the expectation;
  // nothing when it does. Empty function: no expectation.
  std::function<std::optional<std::string>(std::optional<std::string_view> line)> mismatch;
  StepAction action = StepAction::Command;
  std::optional<MeasureLimits> measure;  // Command (a numeric answer) and AskValue
  std::string counterPath;               // AssignCounter
  std::string question;                  // AssignAsk, AskYesNo, AskValue
  std::int64_t questionTimeoutMs = 0;    // from when the operator is shown the question
};

struct RunPlan {
  std::vector<RunStep> steps;
  int passes = 1;
  std::int64_t everyMs = 0;  // from the start of one pass to the next; 0: at once
  std::int64_t answerTimeoutMs = 2000;
  bool stopOnFail = false;
  bool stay = false;  // leave the device in service mode at the end
  // A link lost mid-run is opened again, every kReconnectRetryMs, until the
  // device is back in service mode; the run then goes on where it stopped.
  bool reconnect = false;
  AccessCode accessCode{};
  // What a verdict names the plan by: its own name (the script file's base
  // name unless the plan names itself), and the SHA-256 of its exact text,
  // lower-case hexadecimal, which tells two versions of one name apart.
  std::string planName;
  std::string planHash;
  // Where the operator is asked; nothing: nobody answers, and every
  // question ends without an answer.
  OperatorQuestions* questions = nullptr;
};

// What identify and an assign's read-back send.
inline constexpr const char* kReadIdentifierCommand = ":GDN;";
// How long an assign waits for the counter file's lock that others hold.
inline constexpr std::int64_t kCounterLockWaitMs = 30000;

// How long a run with `reconnect` waits between attempts to open a lost
// link again: a re-plugged adapter or a restarted device server is found
// within a second, and a device that stays away costs one open a second.
inline constexpr std::int64_t kReconnectRetryMs = 1000;

}  // namespace zmt
