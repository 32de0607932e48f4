#pragma once
// The operator's desk on a terminal: questions from every device of a
// bench, one at a time, each prompt on standard error naming its device;
// answers read from a descriptor (standard input, or /dev/tty when
// standard input carried the plan) without ever blocking the event loop:
// the descriptor is polled through the scheduler while a question is shown
// and left alone otherwise. A question's timeout counts from when it is
// shown. Once the input has ended, every waiting and later question ends
// without an answer at once. When standard output shares the prompts'
// terminal, what goes there waits while a question is shown.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "ctl/shared_terminal.h"
#include "event/scheduler.h"
#include "run/operator_answer.h"
#include "run/operator_questions.h"

namespace zmt::ctl {

class OperatorDesk : public OperatorQuestions {
 public:
  using Clock = std::function<std::int64_t()>;  // steady milliseconds
  // input: read, never closed here; -1 with `inputFailure` saying why there
  // is none (every question then ends at once with it).
  OperatorDesk(Scheduler& scheduler, Clock clock, int input, std::FILE* prompts,
               std::string inputFailure = "");
  ~OperatorDesk() override;
  OperatorDesk(const OperatorDesk&) = delete;
  OperatorDesk& operator=(const OperatorDesk&) = delete;

  // Questions hold what goes to this terminal while shown; it outlives
  // the desk.
  void HoldWhileAsking(SharedTerminal& terminal) { terminal_ = &terminal; }

  Id Ask(OperatorQuestion question, std::function<void(OperatorReply)> done) override;
  void Withdraw(Id id) override;

  // How often the input is looked at while a question is shown.
  static constexpr std::int64_t kPollMs = 50;

 private:
  struct Waiting {
    Id id;
    OperatorQuestion question;
    std::function<void(OperatorReply)> done;
  };

  // Shows the first waiting question; false when there is none to show.
  bool ShowFront();
  void Prompt();
  // The shown question ends: what waited for it may be written.
  void EndShown();
  // The shown question ends unanswered; its prompt's line, still open, is
  // ended first.
  void LeavePrompt();
  // The line end after a typed line, which a terminal that echoes has
  // already written.
  std::string TypedLineEnd() const;
  void Poll();
  void PollSoon(std::int64_t ms);
  // Reads what the input holds now; false when nothing more came.
  bool ReadSome();
  void Reply(OperatorReply reply);
  void EndAll();
  void Say(const std::string& line);

  Scheduler& scheduler_;
  Clock clock_;
  int input_;
  std::FILE* prompts_;
  SharedTerminal* terminal_ = nullptr;
  std::string closedWhy_;  // the input has ended: why, for each question
  bool closedSaid_ = false;
  std::deque<Waiting> waiting_;  // the front one is shown
  bool shown_ = false;
  std::int64_t deadline_ = 0;
  Scheduler::WaitId poll_ = 0;
  AnswerLines lines_;
  Id next_ = 1;
  std::shared_ptr<OperatorDesk*> alive_;  // posted work holds it weakly
};

}  // namespace zmt::ctl
