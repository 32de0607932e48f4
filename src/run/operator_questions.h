#pragma once
// The operator at the bench, as a run sees them: a run asks, and hears the
// answer later from the event loop. Many devices may ask at once; whoever
// implements this decides how the questions reach the person (one at a
// time on a terminal) and when a question has waited too long.
#include <cstdint>
#include <functional>
#include <string>

#include "run/operator_answer.h"

namespace zmt {

struct OperatorQuestion {
  // The device, as the prompt names it.
  std::string label;
  std::string link;
  std::string identifier;  // empty while unknown
  std::string text;        // the plan's question
  AnswerKind kind = AnswerKind::YesNo;
  std::string unit;  // Value: the unit the answer is in
  // From when the operator is shown the question.
  std::int64_t timeoutMs = 0;
};

struct OperatorReply {
  std::optional<OperatorAnswer> answer;  // nothing: none came
  std::string typed;                     // the answer line as typed (valid UTF-8)
  std::string failure;                   // why none came, in Hungarian
};

class OperatorQuestions {
 public:
  using Id = std::uint64_t;
  virtual ~OperatorQuestions() = default;
  // `done` is called once, from the event loop, never from inside Ask.
  virtual Id Ask(OperatorQuestion question, std::function<void(OperatorReply)> done) = 0;
  // The question is no longer wanted (the run ended): its `done` is never
  // called. An id that was answered or withdrawn is ignored.
  virtual void Withdraw(Id id) = 0;
};

}  // namespace zmt
