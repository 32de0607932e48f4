#include "run/device_run.h"

#include <algorithm>
#include <exception>

#include "core/errors.h"
#include "core/texts.h"
#include "protocol/answer_decoder.h"
#include "protocol/answer_lines.h"
#include "protocol/catalogue.h"
#include "protocol/service_frame.h"
#include "run/run_texts.h"

namespace zmt {
namespace {

const ParamKindList& Kinds() {
  static const ParamKindList kinds = BuildParamKinds();
  return kinds;
}

bool IsConfirmation(std::string_view line) { return line == "SS" || line == "SR"; }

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
      alive_(std::make_shared<DeviceRun*>(this)) {
  port_.SetOnTriggerAvail([this](Port& cp, std::uint16_t count) { OnData(cp, count); });
  port_.SetOnLinkLost([this](Port&, const LinkLoss& loss) { OnLinkLost(loss); });
}

DeviceRun::~DeviceRun() {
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
      record.command = step.wire;
      record.expect = step.expect;
      record.verdict = Verdict::Interrupted;
      record.elapsedMs = clock_() - sentAt_;
      Emit(std::move(record));
      Leave();
      return;
    }
    case Phase::Running:
    case Phase::Waiting:
      Leave();
      return;
    case Phase::Leaving:
    case Phase::Done:
      return;
  }
}

void DeviceRun::OnData(Port& cp, std::uint16_t count) {
  TakeReceived(rx_, cp, count);
  // A device that repeats an answer, or says more than SS, must not have
  // the extra line taken for the answer to a command written after it came.
  const std::uint64_t writesBefore = writes_;
  {
    cutting_ = true;
    struct Cutting {
      bool& flag;
      ~Cutting() { flag = false; }
    } cutting{cutting_};
    LineCutter cutter(rx_);
    while (const auto line = cutter.Next()) {
      if (phase_ == Phase::Done) break;
      OnLine(*line, writes_ != writesBefore);
    }
  }
  if (writes_ != writesBefore) rx_.clear();  // the start of a line that came before the write
}

void DeviceRun::OnLine(std::string_view line, bool stale) {
  if (IsConfirmation(line)) {
    if (phase_ != Phase::Requesting) return;
    CancelWait();
    confirmed_ = true;
    Record record = Base(RecordEvent::ServiceIn);
    record.raw = std::string(line);
    record.answer = run_texts::kServiceConfirmed;
    record.elapsedMs = clock_() - sentAt_;
    Emit(std::move(record));
    phase_ = Phase::Running;
    passStart_ = clock_();
    NextStep();
    return;
  }
  if (line == "N") {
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
  if (phase_ == Phase::Answering && !stale) Answered(line);
}

void DeviceRun::OnLinkLost(const LinkLoss& loss) {
  if (phase_ == Phase::Done) return;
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
  if (confirmed_ && !leaveSent_ && !plan_.stay) {
    record.detail.append("\n").append(run_texts::kLeaveNotSent);
  }
  Emit(std::move(record));
  Finish();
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
      After(next - now, [this] {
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
  SendCommand(step);
}

void DeviceRun::SendCommand(const RunStep& step) {
  phase_ = Phase::Answering;
  sentAt_ = clock_();
  if (!Write(step.wire, step.wire)) return;
  After(plan_.answerTimeoutMs, [this] { Answered(std::nullopt); });
}

void DeviceRun::Answered(std::optional<std::string_view> line) {
  CancelWait();
  const RunStep& step = plan_.steps[step_ - 1];
  Record record = Base(RecordEvent::Command);
  record.line = step.line;
  record.command = step.wire;
  record.expect = step.expect;
  record.elapsedMs = clock_() - sentAt_;
  if (!line) {
    record.verdict = Verdict::NoAnswer;
    record.detail = run_texts::kNoAnswerWithin + std::to_string(plan_.answerTimeoutMs);
  } else {
    record.raw = std::string(*line);
    if (*line == "*") {
      record.answer = texts::kAnswerRefused;
      record.verdict = Verdict::Refused;
    } else {
      try {
        const char* format = Commands.at(static_cast<std::size_t>(step.row)).answerFormat;
        record.answer = DecodeAnswer(*line, format, Kinds()).text;
      } catch (const std::exception& error) {
        record.verdict = Verdict::Failed;
        record.detail = error.what();
      }
    }
  }
  if (step.mismatch) {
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
  const Verdict verdict = record.verdict;
  Emit(std::move(record));
  if (phase_ == Phase::Done) return;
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
    record.detail = run_texts::kNoAnswerWithin + std::to_string(plan_.answerTimeoutMs) + " (N)";
    record.elapsedMs = clock_() - sentAt_;
    Emit(std::move(record));
    Finish();
  });
}

void DeviceRun::Finish() {
  if (phase_ == Phase::Done) return;
  CancelWait();
  phase_ = Phase::Done;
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
  const std::uint64_t generation = ++waitGeneration_;
  std::weak_ptr<DeviceRun*> weak = alive_;
  scheduler_.PostAfter(ms, [weak, generation, work = std::move(work)] {
    const auto self = weak.lock();
    if (!self) return;
    DeviceRun& run = **self;
    if (run.waitGeneration_ != generation || run.phase_ == Phase::Done) return;
    work();
  });
}

bool DeviceRun::Write(const std::string& bytes, const std::string& shown) {
  // Nothing received so far answers what goes out now: an answer that never
  // ended its line would otherwise join the next one. While lines are being
  // cut, OnData drops the rest itself.
  ++writes_;
  if (!cutting_) rx_.clear();
  try {
    port_.Write(bytes);
    return true;
  } catch (const std::exception& error) {
    Record record = Base(RecordEvent::Link);
    record.command = shown;
    record.verdict = Verdict::LinkLost;
    record.detail = run_texts::kWriteFailed + std::string(error.what());
    Emit(std::move(record));
    Finish();
    return false;
  }
}

void DeviceRun::Emit(Record record) {
  worst_ = std::max(worst_, zmt::ExitClass(record.verdict));
  if (record_) record_(record);
}

Record DeviceRun::Base(RecordEvent event) const {
  Record record;
  record.device = identity_.link;
  record.label = identity_.label;
  record.address = identity_.address;
  record.pass = pass_;
  record.event = event;
  return record;
}

}  // namespace zmt
