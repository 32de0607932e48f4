#include "run/device_run.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/errors.h"
#include "core/integer_text.h"
#include "core/texts.h"
#include "protocol/answer_decoder.h"
#include "protocol/answer_lines.h"
#include "protocol/catalogue.h"
#include "protocol/service_frame.h"
#include "run/run_texts.h"

namespace zmt {
namespace {

bool IsConfirmation(std::string_view line) { return line == "SS" || line == "SR"; }

// What a port offers in one event; reading what waits in the same pieces
// applies the answer reader's bound the same way.
constexpr std::size_t kPiece = 1024;

// The port words a failure for the window, whose advice names its check
// boxes; a run has none, so that advice is given in its own words.
std::string WithoutWindowAdvice(std::string description) {
  const std::pair<std::string_view, std::string_view> swaps[] = {
      {texts::kTcpRefusedFix, run_texts::kTcpRefusedFix},
      {texts::kSerialGoneFix, run_texts::kSerialGoneFix},
  };
  for (const auto& [window, run] : swaps) {
    if (const std::size_t at = description.find(window); at != std::string::npos) {
      description.replace(at, window.size(), run);
    }
  }
  return description;
}

}  // namespace

DeviceRun::DeviceRun(Port& port, Scheduler& scheduler, Clock clock, DeviceIdentity identity,
                     const RunPlan& plan, RecordSink record, DeviceRun::Finished finished)
    : port_(port),
      scheduler_(scheduler),
      clock_(std::move(clock)),
      identity_(std::move(identity)),
      plan_(plan),
      record_(std::move(record)),
      finished_(std::move(finished)),
      records_(plan.accessCode,
               [this](const Record& line) {
                 if (record_) record_(line);
               }),
      alive_(std::make_shared<DeviceRun*>(this)) {
  port_.SetOnTriggerAvail([this](Port& cp, std::uint16_t count) { OnData(cp, count); });
  port_.SetOnLinkLost([this](Port&, const LinkLoss& loss) { OnLinkLost(loss); });
}

DeviceRun::~DeviceRun() {
  CancelWait();
  WithdrawQuestion();
  port_.SetOnTriggerAvail(nullptr);
  port_.SetOnLinkLost(nullptr);
}

void DeviceRun::Start() {
  if (phase_ != Phase::Idle) return;
  try {
    port_.SetOpen(true);
  } catch (const std::exception& error) {
    Record record = Base(RecordEvent::Link);
    record.verdict = Verdict::LinkFailed;
    record.detail =
        std::string(port_.GetDeviceLayer() == DeviceLayer::dlWin32 ? texts::kSerialOpenFailed
                                                                   : texts::kTcpOpenFailed) +
        "\n" + WithoutWindowAdvice(error.what());
    Emit(std::move(record));
    Finish();
    return;
  }
  phase_ = Phase::Requesting;
  sentAt_ = clock_();
  // The whole frame in one write, as the window sends it; the access code
  // goes nowhere else.
  if (!Write(ServiceRequestFrame(plan_.accessCode, identity_.address), "")) return;
  After(kServiceTimeoutMs, [this] {
    Record record = Base(RecordEvent::ServiceIn);
    record.verdict = Verdict::NoAnswer;
    record.detail = run_texts::kNoServiceAnswer;
    record.elapsedMs = clock_() - sentAt_;
    Emit(std::move(record));
    Finish();
  });
}

void DeviceRun::Interrupt() {
  if (interrupted_ || phase_ == Phase::Done) return;
  interrupted_ = true;
  switch (phase_) {
    case Phase::Idle:
      Finish();
      return;
    case Phase::Requesting: {
      Record record = Base(RecordEvent::ServiceIn);
      record.verdict = Verdict::Interrupted;
      record.detail = run_texts::kInterruptedBeforeService;
      record.elapsedMs = clock_() - sentAt_;
      Emit(std::move(record));
      Finish();
      return;
    }
    case Phase::Answering: {
      const RunStep& step = plan_.steps[step_ - 1];
      Record record = Base(RecordEvent::Command);
      record.line = step.line;
      record.command = sentWire_;
      record.expect = step.expect;
      record.verdict = Verdict::Interrupted;
      record.elapsedMs = clock_() - sentAt_;
      Emit(std::move(record));
      Leave();
      return;
    }
    case Phase::Asking: {
      WithdrawQuestion();
      Record record = Base(RecordEvent::Command);
      record.line = plan_.steps[step_ - 1].line;
      record.verdict = Verdict::Interrupted;
      record.detail = run_texts::kInterruptedAsking;
      Emit(std::move(record));
      Leave();
      return;
    }
    case Phase::Running:
    case Phase::Waiting: {
      // Not a pass: what was still to come did not happen.
      Record record = Base(RecordEvent::Command);
      if (!betweenPasses_ && step_ > 0) record.line = plan_.steps[step_ - 1].line;
      record.verdict = Verdict::Interrupted;
      record.detail =
          betweenPasses_ ? run_texts::kInterruptedBetweenPasses : run_texts::kInterruptedWaiting;
      Emit(std::move(record));
      Leave();
      return;
    }
    case Phase::Reconnecting: {
      Record record = Base(RecordEvent::Link);
      record.verdict = Verdict::Interrupted;
      record.detail = run_texts::kInterruptedReconnecting;
      record.elapsedMs = clock_() - lostAt_;
      Emit(std::move(record));
      Finish();
      return;
    }
    case Phase::Leaving:
    case Phase::Done:
      return;
  }
}

void DeviceRun::OnData(Port& cp, std::uint16_t count) {
  const std::size_t from = rx_.size();
  cp.ReadInto(rx_, count);
  Cut(from);
}

void DeviceRun::ReadWaiting() {
  while (phase_ != Phase::Done) {
    const std::size_t from = rx_.size();
    if (port_.ReadInto(rx_, kPiece) == 0) return;
    Cut(from);
  }
}

void DeviceRun::Cut(std::size_t from) {
  // Whether what the bound may drop ends at a line end (byte 0 is no byte
  // of a line): then the next line is whole, though the one dropped is lost.
  const std::size_t lf = rx_.find_last_not_of('\0');
  const std::size_t cr =
      lf == std::string::npos || lf == 0 ? lf : rx_.find_last_not_of('\0', lf - 1);
  const bool endsLine = cr != std::string::npos && lf != cr && rx_[lf] == '\n' && rx_[cr] == '\r';
  AccessCodeMask& mask = records_.Mask();
  if (KeepReceived(rx_, from, &mask)) {
    dropped_ = true;
    cut_ = !endsLine;
  }
  // A device that repeats an answer, or says more than SS, must not have
  // the extra line taken for the answer to a command written after it came.
  const std::uint64_t writesBefore = writes_;
  {
    cutting_ = true;
    struct Cutting {
      explicit Cutting(bool& f) : flag(f) {}
      Cutting(const Cutting&) = delete;
      Cutting& operator=(const Cutting&) = delete;
      ~Cutting() { flag = false; }
      bool& flag;
    } cutting{cutting_};
    LineCutter cutter(rx_);
    while (const auto line = cutter.Next()) {
      if (phase_ == Phase::Done) break;
      records_.SetLine(mask.Received() - rx_.size() +
                       static_cast<std::uint64_t>(line->data() - rx_.data()));
      OnLine(*line, writes_ != writesBefore, std::exchange(cut_, false));
      records_.SetLine(std::nullopt);
    }
  }
  if (writes_ != writesBefore) rx_.clear();  // the start of a line that came before the write
  records_.Release(mask.Received() - rx_.size());
}

void DeviceRun::OnLine(std::string_view line, bool stale, bool wasCut) {
  if (IsConfirmation(line) && (!wasCut || phase_ == Phase::Requesting)) {
    // A repeated confirmation is known for what it is: it takes no answer's
    // place.
    if (phase_ != Phase::Requesting) return;
    CancelWait();
    confirmed_ = true;
    if (reconnecting_) {
      Record back = Base(RecordEvent::LinkBack);
      back.elapsedMs = clock_() - lostAt_;
      back.detail = run_texts::kLinkBackAfter + DecimalText64(back.elapsedMs);
      Emit(std::move(back));
    }
    Record record = Base(RecordEvent::ServiceIn);
    record.raw = std::string(line);
    record.answer = run_texts::kServiceConfirmed;
    record.elapsedMs = clock_() - sentAt_;
    Emit(std::move(record));
    phase_ = Phase::Running;
    if (std::exchange(reconnecting_, false)) {
      Resume();
      return;
    }
    passStart_ = clock_();
    NextStep();
    return;
  }
  if (!wasCut && line == "N") {
    if (phase_ == Phase::Leaving) {
      Record record = Base(RecordEvent::ServiceOut);
      record.command = kLeaveServiceCommand;
      record.raw = "N";
      record.answer = run_texts::kServiceLeft;
      record.elapsedMs = clock_() - sentAt_;
      Emit(std::move(record));
      Finish();
    } else if (confirmed_) {
      // Asked for nothing: the device left by itself (a reset, its own
      // timeout). Sending on would only collect refusals, and a quiet retry
      // would hide it.
      confirmed_ = false;
      Record record = Base(RecordEvent::ServiceOut);
      record.raw = "N";
      record.verdict = Verdict::LeftService;
      record.detail = run_texts::kLeftByItself;
      Emit(std::move(record));
      Finish();
    }
    return;
  }
  // Before the confirmation nothing was asked, so nothing can be mistaken
  // for an answer yet.
  if (!confirmed_) return;
  if (phase_ == Phase::Answering && !stale) {
    Answered(line, wasCut);
    return;
  }
  Unsolicited(line, wasCut);
}

void DeviceRun::Unsolicited(std::string_view line, bool wasCut) {
  // The protocol carries no command in an answer: once a line came that
  // nothing asked for, each later answer may be the one to the command
  // before it. That is told here, and every verdict from a line after it
  // is uncertain.
  unsure_ = true;
  Record record = Base(RecordEvent::Command);
  record.raw = std::string(line);
  record.verdict = Verdict::Uncertain;
  record.detail = run_texts::kUnsolicitedLine;
  if (wasCut) record.detail = std::string(run_texts::kCutLine) + "\n" + record.detail;
  Emit(std::move(record));
}

void DeviceRun::OnLinkLost(const LinkLoss& loss) {
  if (phase_ == Phase::Done) return;
  if (reconnecting_) {
    // An attempt that did not come up, or a new link that went again
    // before the device confirmed: the loss was told when it began.
    RetryLater();
    return;
  }
  const bool reconnect = MayReconnect();
  Record record = Base(RecordEvent::Link);
  const bool neverUp = loss.kind == LinkLoss::Kind::TcpNotConnected ||
                       loss.kind == LinkLoss::Kind::TcpNameNotResolved;
  record.verdict = neverUp ? Verdict::LinkFailed : Verdict::LinkLost;
  switch (loss.kind) {
    case LinkLoss::Kind::SerialDeviceGone:
      record.detail = texts::kSerialLinkLost;
      break;
    case LinkLoss::Kind::TcpNotConnected:
      record.detail = texts::kTcpConnectFailed;
      break;
    case LinkLoss::Kind::TcpDropped:
      record.detail = run_texts::kTcpDropped;
      break;
    case LinkLoss::Kind::TcpNameNotResolved:
      record.detail = texts::kTcpOpenFailed;
      break;
  }
  if (!loss.description.empty()) {
    record.detail.append("\n").append(WithoutWindowAdvice(loss.description));
  }
  if (reconnect) {
    if (phase_ == Phase::Answering) {
      // The run goes on after it: the record says which step went unanswered.
      const RunStep& step = plan_.steps[step_ - 1];
      record.line = step.line;
      record.command = step.wire;
      record.expect = step.expect;
    }
    record.detail.append("\n").append(run_texts::kReconnecting);
    Emit(std::move(record));
    StartReconnecting();
    return;
  }
  if (confirmed_ && !leaveSent_ && !plan_.stay) {
    record.detail.append("\n").append(run_texts::kLeaveNotSent);
  }
  Emit(std::move(record));
  Finish();
}

bool DeviceRun::MayReconnect() const {
  if (!plan_.reconnect || interrupted_) return false;
  if (phase_ != Phase::Running && phase_ != Phase::Answering && phase_ != Phase::Waiting) {
    return false;  // not yet under way, or already leaving
  }
  return step_ < plan_.steps.size() || pass_ < plan_.passes;
}

void DeviceRun::StartReconnecting() {
  reconnecting_ = true;
  confirmed_ = false;  // a new link: the device's mode is asked again
  lostAt_ = clock_();
  RetryLater();
}

void DeviceRun::RetryLater() {
  phase_ = Phase::Reconnecting;
  After(kReconnectRetryMs, [this] { Reconnect(); });
}

void DeviceRun::Reconnect() {
  // Nothing of the old link answers anything on the new one.
  rx_.clear();
  cut_ = dropped_ = unsure_ = false;
  try {
    port_.SetOpen(false);
    port_.SetOpen(true);
  } catch (const std::exception&) {
    RetryLater();  // not there yet: a serial device not plugged in again
    return;
  }
  phase_ = Phase::Requesting;
  sentAt_ = clock_();
  if (!Write(ServiceRequestFrame(plan_.accessCode, identity_.address), "")) return;
  // A link that came up to a device that does not confirm is closed and
  // opened again: it may be a device server whose device is still away.
  After(kServiceTimeoutMs, [this] { RetryLater(); });
}

void DeviceRun::Resume() {
  // The passes keep their cadence. One whose time passed while the link was
  // away starts at once and the cadence counts on from the return: passes
  // missed in a long absence are not made up in a burst.
  const std::int64_t now = clock_();
  const std::int64_t nextPass = betweenPasses_ ? passStart_ : passStart_ + plan_.everyMs;
  if (nextPass < now) passStart_ = now;
  if (!betweenPasses_) {
    NextStep();
    return;
  }
  phase_ = Phase::Waiting;
  After(passStart_ - now, [this] {
    betweenPasses_ = false;
    phase_ = Phase::Running;
    NextStep();
  });
}

void DeviceRun::NextStep() {
  const auto& steps = plan_.steps;
  if (steps.empty()) {
    Leave();
    return;
  }
  if (step_ >= steps.size()) {
    if (pass_ >= plan_.passes) {
      Leave();
      return;
    }
    ++pass_;
    step_ = 0;
    const std::int64_t now = clock_();
    const std::int64_t next = std::max(now, passStart_ + plan_.everyMs);
    passStart_ = next;
    if (next > now) {
      phase_ = Phase::Waiting;
      betweenPasses_ = true;
      After(next - now, [this] {
        betweenPasses_ = false;
        phase_ = Phase::Running;
        NextStep();
      });
      return;
    }
  }
  const RunStep& step = steps[step_++];
  if (step.waitMs) {
    phase_ = Phase::Waiting;
    After(*step.waitMs, [this] {
      phase_ = Phase::Running;
      NextStep();
    });
    return;
  }
  switch (step.action) {
    case StepAction::Command:
    case StepAction::Identify:
      SendCommand(step);
      return;
    case StepAction::AssignCounter:
      TakeFromCounter(clock_());
      return;
    case StepAction::AssignAsk:
    case StepAction::AskYesNo:
    case StepAction::AskValue:
      AskOperator(step);
      return;
  }
}

void DeviceRun::SendCommand(const RunStep& step) { Send(step.row, step.wire); }

void DeviceRun::Send(int row, std::string wire) {
  phase_ = Phase::Answering;
  sentAt_ = clock_();
  sentRow_ = row;
  sentWire_ = std::move(wire);
  if (!Write(sentWire_, sentWire_)) return;
  After(plan_.answerTimeoutMs, [this] { Answered(std::nullopt); });
}

void DeviceRun::Answered(std::optional<std::string_view> line, bool wasCut) {
  CancelWait();
  const RunStep& step = plan_.steps[step_ - 1];
  Record record = Base(RecordEvent::Command);
  record.line = step.line;
  record.command = sentWire_;
  record.expect = step.expect;
  record.elapsedMs = clock_() - sentAt_;
  if (wasCut || (!line && (cut_ || dropped_))) {
    // What came is the end of a longer line, or a line too long to keep is
    // still coming: whatever it says, it is not an answer to judge.
    if (line) record.raw = std::string(*line);
    record.verdict = Verdict::Uncertain;
    record.detail = run_texts::kCutLine;
  } else if (!line) {
    record.verdict = Verdict::NoAnswer;
    record.detail = run_texts::kNoAnswerWithin + std::to_string(plan_.answerTimeoutMs);
  } else {
    record.raw = std::string(*line);
    if (*line == "*") {
      record.answer = texts::kAnswerRefused;
      record.verdict = Verdict::Refused;
    } else {
      try {
        const AnswerFormat format = Commands.at(static_cast<std::size_t>(sentRow_)).answerFormat;
        record.answer = DecodeAnswer(*line, format, CatalogueParamKinds()).text;
      } catch (const std::exception& error) {
        record.verdict = Verdict::Failed;
        record.detail = error.what();
      }
    }
  }
  if (record.verdict == Verdict::Uncertain) {
    // Not judged: neither a pass nor a failure can be claimed.
  } else if (line && unsure_) {
    record.verdict = Verdict::Uncertain;
    record.detail = record.detail.empty()
                        ? std::string(run_texts::kAfterUnsolicited)
                        : std::string(run_texts::kAfterUnsolicited) + "\n" + record.detail;
  } else if (step.mismatch) {
    if (const auto why = step.mismatch(line)) {
      if (record.verdict == Verdict::Ok || record.verdict == Verdict::Refused) {
        record.verdict = Verdict::Failed;
      }
      record.detail = *why;
    } else {
      record.verdict = Verdict::Ok;  // a refusal that was expected held
      record.detail.clear();
    }
  }
  if (step.measure && step.action == StepAction::Command) JudgeMeasurement(step, record);
  const bool identity = step.action != StepAction::Command;
  const bool carryOn = !identity || AfterIdentityAnswer(record);
  const Verdict verdict = record.verdict;
  Emit(std::move(record));
  if (phase_ == Phase::Done) return;
  if (identity) {
    if (!carryOn) {
      Leave();
    } else if (assigning_ == Assigning::ReadingBack) {
      Send(RowOf("GDN"), kReadIdentifierCommand);
    } else {
      phase_ = Phase::Running;
      NextStep();
    }
    return;
  }
  if (verdict == Verdict::NoAnswer || (verdict != Verdict::Ok && plan_.stopOnFail)) {
    Leave();
  } else {
    phase_ = Phase::Running;
    NextStep();
  }
}

void DeviceRun::Leave() {
  CancelWait();
  if (!confirmed_ || leaveSent_) {
    Finish();
    return;
  }
  if (plan_.stay) {
    Record record = Base(RecordEvent::ServiceOut);
    record.answer = run_texts::kServiceKept;
    Emit(std::move(record));
    Finish();
    return;
  }
  phase_ = Phase::Leaving;
  leaveSent_ = true;
  sentAt_ = clock_();
  if (!Write(kLeaveServiceCommand, kLeaveServiceCommand)) return;
  // The "N" that answers it says the bytes went out before the link closes.
  After(plan_.answerTimeoutMs, [this] {
    Record record = Base(RecordEvent::ServiceOut);
    record.command = kLeaveServiceCommand;
    record.verdict = Verdict::NoAnswer;
    record.detail = run_texts::kNoAnswerWithin + std::to_string(plan_.answerTimeoutMs) +
                    run_texts::kLeaveUnanswered;
    record.elapsedMs = clock_() - sentAt_;
    Emit(std::move(record));
    Finish();
  });
}

void DeviceRun::Finish() {
  if (phase_ == Phase::Done) return;
  CancelWait();
  WithdrawQuestion();
  phase_ = Phase::Done;
  records_.End();
  // Closed and told from the event loop: this may be running inside the
  // port's own event.
  std::weak_ptr<DeviceRun*> weak = alive_;
  scheduler_.Post([weak] {
    const auto self = weak.lock();
    if (!self) return;
    DeviceRun& run = **self;
    try {
      run.port_.SetOpen(false);
    } catch (const std::exception&) {
      // Closing a link that is already gone has nothing left to report.
    }
    if (run.finished_) run.finished_(run.worst_);
  });
}

void DeviceRun::After(std::int64_t ms, std::function<void()> work) {
  CancelWait();
  const std::uint64_t generation = waitGeneration_;
  std::weak_ptr<DeviceRun*> weak = alive_;
  wait_ = scheduler_.PostAfter(ms, [weak, generation, work = std::move(work)] {
    const auto self = weak.lock();
    if (!self) return;
    DeviceRun& run = **self;
    if (run.waitGeneration_ != generation || run.phase_ == Phase::Done) return;
    run.wait_ = 0;
    // Answers that arrived while the loop was held up (a blocked standard
    // output) are judged before their absence is; one of them may end
    // this wait.
    run.ReadWaiting();
    if (run.waitGeneration_ != generation || run.phase_ == Phase::Done) return;
    work();
  });
}

void DeviceRun::CancelWait() {
  ++waitGeneration_;
  // Dropped at once: a long answer timeout repeated over many passes would
  // otherwise keep every finished wait queued until its end.
  scheduler_.Cancel(std::exchange(wait_, 0));
}

bool DeviceRun::Write(const std::string& bytes, const std::string& shown) {
  // Nothing received so far answers what goes out now: an answer that never
  // ended its line would otherwise join the next one. While lines are being
  // cut, OnData drops the rest itself.
  ++writes_;
  if (!cutting_) rx_.clear();
  dropped_ = false;
  try {
    port_.Write(bytes);
    return true;
  } catch (const std::exception& error) {
    if (reconnecting_) {
      RetryLater();
      return false;
    }
    Record record = Base(RecordEvent::Link);
    record.command = shown;
    record.verdict = Verdict::LinkLost;
    record.detail = run_texts::kWriteFailed + std::string(error.what());
    if (MayReconnect()) {
      record.detail.append("\n").append(run_texts::kReconnecting);
      Emit(std::move(record));
      StartReconnecting();
      return false;
    }
    Emit(std::move(record));
    Finish();
    return false;
  }
}

void DeviceRun::Emit(Record record) {
  worst_ = std::max(worst_, zmt::ExitClass(record.verdict));
  records_.Put(std::move(record));
}

Record DeviceRun::Base(RecordEvent event) const {
  Record record;
  record.device = identity_.link;
  record.label = identity_.label;
  record.address = identity_.address;
  record.identifier = identifier_;
  record.pass = pass_;
  record.event = event;
  return record;
}

}  // namespace zmt
