#include "ctl/operator_desk.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "core/integer_text.h"
#include "core/utf8.h"
#include "ctl/ctl_texts.h"
#include "script/command_words.h"

namespace zmt::ctl {
namespace {

// One read takes no more than this; what a line needs is far less.
constexpr std::size_t kReadBytes = 512;

std::string Seconds(std::int64_t ms) { return DecimalText64((ms + 999) / 1000); }

std::string DeviceName(const OperatorQuestion& q) {
  std::string name = q.label.empty() ? "" : BlankControls(q.label, false) + " | ";
  name += BlankControls(q.link, false);
  if (!q.identifier.empty())
    name += std::string(" | ") + texts::kAskIdentifier + ": " + q.identifier;
  return "[" + name + "]";
}

std::string Hint(const OperatorQuestion& q) {
  switch (q.kind) {
    case AnswerKind::YesNo:
      return texts::kAskYesNoHint;
    case AnswerKind::Value:
      return q.unit.empty() ? texts::kAskValueHint
                            : std::string(texts::kAskValueHint) + ", " + q.unit;
    case AnswerKind::Identifier:
      return texts::kAskIdentifierHint;
  }
  return "";
}

}  // namespace

OperatorDesk::OperatorDesk(Scheduler& scheduler, Clock clock, int input, std::FILE* prompts,
                           std::string inputFailure)
    : scheduler_(scheduler),
      clock_(std::move(clock)),
      input_(input),
      prompts_(prompts),
      closedWhy_(std::move(inputFailure)),
      alive_(std::make_shared<OperatorDesk*>(this)) {
  if (input_ < 0 && closedWhy_.empty()) closedWhy_ = texts::kAskInputClosed;
}

OperatorDesk::~OperatorDesk() {
  scheduler_.Cancel(std::exchange(poll_, 0));
  if (shown_) LeavePrompt();
}

OperatorQuestions::Id OperatorDesk::Ask(OperatorQuestion question,
                                        std::function<void(OperatorReply)> done) {
  const Id id = next_++;
  waiting_.push_back({id, std::move(question), std::move(done)});
  // From the loop: the caller hears of its answer never inside Ask.
  if (!shown_) PollSoon(0);
  return id;
}

void OperatorDesk::Withdraw(Id id) {
  for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
    if (it->id != id) continue;
    const bool front = it == waiting_.begin();
    waiting_.erase(it);
    if (front && shown_) {
      LeavePrompt();
      PollSoon(0);
    }
    return;
  }
}

bool OperatorDesk::ShowFront() {
  if (waiting_.empty()) return false;
  // The input ends only once every line it held has been taken, so there
  // is nothing left to answer with.
  if (!closedWhy_.empty()) {
    EndAll();
    return false;
  }
  shown_ = true;
  deadline_ = clock_() + waiting_.front().question.timeoutMs;
  if (terminal_ != nullptr) terminal_->QuestionShown([this] { Prompt(); });
  Prompt();
  return true;
}

void OperatorDesk::Prompt() {
  const OperatorQuestion& q = waiting_.front().question;
  const std::int64_t left = std::max<std::int64_t>(0, deadline_ - clock_());
  Say(DeviceName(q) + " " + q.text + " (" + Hint(q) + "; " + Seconds(left) + texts::kAskSeconds +
      "): ");
}

void OperatorDesk::PollSoon(std::int64_t ms) {
  scheduler_.Cancel(std::exchange(poll_, 0));
  std::weak_ptr<OperatorDesk*> weak = alive_;
  poll_ = scheduler_.PostAfter(ms, [weak] {
    const auto self = weak.lock();
    if (!self) return;
    (*self)->poll_ = 0;
    (*self)->Poll();
  });
}

void OperatorDesk::Poll() {
  scheduler_.Cancel(std::exchange(poll_, 0));
  // One question after the other, as long as answers are waiting: a pipe
  // may hold the answers to many.
  for (;;) {
    if (!shown_ && !ShowFront()) return;
    const auto line = lines_.Next();
    if (!line) {
      if (ReadSome()) continue;
      if (!closedWhy_.empty()) {
        EndAll();
        return;
      }
      break;
    }
    const OperatorQuestion& q = waiting_.front().question;
    if (line->tooLong) {
      Say(TypedLineEnd() + texts::kAskTooLong);
      Prompt();
      continue;
    }
    auto parsed = ParseOperatorAnswer(q.kind, line->text, q.unit);
    if (auto* hint = std::get_if<std::string>(&parsed)) {
      Say(TypedLineEnd() + texts::kAskUnreadable + Quoted(line->text) + "; " + *hint + "\n");
      Prompt();
      continue;
    }
    Say(TypedLineEnd());
    // Any bytes may have been typed: a record gets valid UTF-8 without
    // control characters.
    Reply(OperatorReply{std::get<OperatorAnswer>(parsed), BlankControls(line->text, false), ""});
  }
  if (clock_() >= deadline_) {
    const std::int64_t timeout = waiting_.front().question.timeoutMs;
    Say(std::string("\n") + texts::kAskTimedOutSaid + "\n");
    Reply(OperatorReply{std::nullopt, "", texts::kAskTimedOut + Seconds(timeout)});
    PollSoon(0);
    return;
  }
  PollSoon(std::min(kPollMs, deadline_ - clock_()));
}

bool OperatorDesk::ReadSome() {
  if (input_ < 0 || !closedWhy_.empty()) return false;
  pollfd ready{input_, POLLIN, 0};
  int found;
  do {
    found = ::poll(&ready, 1, 0);
  } while (found < 0 && errno == EINTR);
  if (found <= 0) return false;
  char buffer[kReadBytes];
  ssize_t got;
  do {
    got = ::read(input_, buffer, sizeof buffer);
  } while (got < 0 && errno == EINTR);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
  if (got <= 0) {
    closedWhy_ = texts::kAskInputClosed;
    // The last line may lack its end; it still answers.
    lines_.Add("\n");
    return true;
  }
  lines_.Add(std::string_view(buffer, static_cast<std::size_t>(got)));
  return true;
}

void OperatorDesk::Reply(OperatorReply reply) {
  Waiting answered = std::move(waiting_.front());
  waiting_.pop_front();
  EndShown();
  // Told from the loop, after the next question has been shown: the run
  // that hears it may ask again, and its question goes behind those waiting.
  scheduler_.Post([done = std::move(answered.done), reply = std::move(reply)]() mutable {
    done(std::move(reply));
  });
}

void OperatorDesk::EndAll() {
  if (!closedSaid_) {
    closedSaid_ = true;
    const bool ended = closedWhy_ == texts::kAskInputClosed;
    Say(std::string("\n") + (ended ? std::string(texts::kAskInputClosedSaid) : closedWhy_) + "\n");
  }
  if (shown_) EndShown();
  scheduler_.Cancel(std::exchange(poll_, 0));
  while (!waiting_.empty()) {
    Waiting ended = std::move(waiting_.front());
    waiting_.pop_front();
    scheduler_.Post([done = std::move(ended.done), why = closedWhy_]() mutable {
      done(OperatorReply{std::nullopt, "", why});
    });
  }
}

void OperatorDesk::EndShown() {
  shown_ = false;
  if (terminal_ != nullptr) terminal_->QuestionEnded();
}

void OperatorDesk::LeavePrompt() {
  // Whatever comes next starts on a line of its own, not after the prompt.
  Say("\n");
  EndShown();
}

std::string OperatorDesk::TypedLineEnd() const {
  termios mode{};
  const bool echoed =
      ::isatty(input_) == 1 && ::tcgetattr(input_, &mode) == 0 && (mode.c_lflag & ECHO) != 0;
  return echoed ? "" : "\n";
}

void OperatorDesk::Say(const std::string& text) {
  std::fputs(text.c_str(), prompts_);
  std::fflush(prompts_);
}

}  // namespace zmt::ctl
