// The steps a plan adds to a device's run: measurements held to limits,
// the device's identifier read or given, and the operator's questions.
#include <utility>

#include "core/integer_text.h"
#include "protocol/catalogue.h"
#include "protocol/composer.h"
#include "record/device_verdict.h"
#include "record/record_texts.h"
#include "run/device_run.h"
#include "run/identifier_counter.h"
#include "run/run_texts.h"

namespace zmt {
namespace {

namespace rt = run_texts;

// How often an assign tries again for a lock another process holds.
constexpr std::int64_t kCounterRetryMs = 20;

std::string WithUnit(const MeasureLimits& limits) {
  return limits.unit.empty() ? limits.written : limits.written + " " + limits.unit;
}

Measurement MeasurementOf(const MeasureLimits& limits, MeasurementSource source, int line,
                          int pass) {
  Measurement m;
  m.name = limits.name;
  m.unit = limits.unit;
  m.source = source;
  m.low = limits.low;
  m.high = limits.high;
  m.line = line;
  m.pass = pass;
  return m;
}

// The 32 bits of a HEX answer, decoded as the window shows it (signed).
std::optional<std::uint32_t> AnswerBits(const std::string& decoded) {
  // The decoded answer is signed, so the upper half of the identifiers reads as negative. An
  // answer of "-1" goes through int32 and comes back as 4294967295.
  const auto value = TryReadDecimal(decoded);
  if (!value) return std::nullopt;
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(*value));
}

std::string UnsignedText(std::uint32_t value) {
  return DecimalText64(static_cast<std::int64_t>(value));
}

// Both ends belong to the range: with limits 10 to 20, a value of 20 passes and 21 fails.
bool Within(double value, const MeasureLimits& limits) {
  return value >= limits.low && value <= limits.high;
}

}  // namespace

// Needs a step that has a measure. Limits are compared only while the verdict is still Ok, so an
// answer that already failed or never came keeps its own verdict and detail, and the measurement
// goes out without a value.
void DeviceRun::JudgeMeasurement(const RunStep& step, Record& record) const {
  const MeasureLimits& limits = *step.measure;
  Measurement m = MeasurementOf(limits, MeasurementSource::Device, step.line, pass_);
  record.expect = WithUnit(limits);
  if (record.verdict == Verdict::Ok) {
    std::optional<std::int64_t> value = TryReadDecimal(record.answer);
    // An identifier is 32 bits, never negative, as identify reads it.
    if (value && sentRow_ == RowOf("GDN")) value = *AnswerBits(record.answer);
    if (value) {
      m.value = static_cast<double>(*value);
      if (!Within(*m.value, limits)) {
        record.verdict = Verdict::Failed;
        record.detail =
            rt::kOutOfLimits + DecimalText64(*value) + " " + limits.unit + ", " + WithUnit(limits);
      }
    }
  }
  // Taken after the limits were checked, because that check may have turned Ok into Failed: an
  // answer of 21 against 10 to 20 must leave both the record and its measurement failed.
  m.outcome = OutcomeOf(record.verdict);
  m.detail = record.detail;
  record.measurement = std::move(m);
}

// Serves three answers, told apart by assigning_: the one to writing a number, the one to reading
// it back, and that of a plain identify, where assigning_ is No. An assign passes through here
// twice, and identifier_ is set only on the second pass.
bool DeviceRun::AfterIdentityAnswer(Record& record) {
  if (record.verdict != Verdict::Ok) {
    assigning_ = Assigning::No;
    return false;
  }
  // An accepted write does not yet show what the device holds, so nothing is stored here. True
  // lets the run carry on to the read-back.
  if (assigning_ == Assigning::Setting) {
    assigning_ = Assigning::ReadingBack;
    return true;
  }
  const auto value = AnswerBits(record.answer);
  if (assigning_ == Assigning::ReadingBack) {
    // Reset before the comparison, so that a mismatch also leaves no assign half open.
    assigning_ = Assigning::No;
    record.expect = UnsignedText(assigned_);
    if (!value || *value != assigned_) {
      record.verdict = Verdict::Failed;
      record.detail = rt::kReadBackDiffers + UnsignedText(assigned_) + rt::kReadBackCame +
                      (value ? UnsignedText(*value) : record.answer);
      return false;
    }
  }
  if (!value) return true;  // a HEX answer always reads; nothing else reaches here
  identifier_ = UnsignedText(*value);
  // This record was handed in already built, before the identifier was known, so it is filled in
  // by hand.
  record.identifier = identifier_;
  return true;
}

void DeviceRun::TakeFromCounter(std::int64_t since) {
  phase_ = Phase::Running;
  // step_ has already moved past the step being worked on, so the current one is at step_ - 1. The
  // same holds in OnReply.
  const RunStep& step = plan_.steps[step_ - 1];
  // Asks without waiting for the lock, since a blocking wait here would stop every other device on
  // this thread.
  const CounterTake take = TakeIdentifier(step.counterPath, false);
  if (const auto* number = std::get_if<std::uint32_t>(&take)) {
    Assign(*number);
    return;
  }
  std::string failure;
  if (std::holds_alternative<CounterBusy>(take)) {
    // The retries pass on the same `since`, so the limit covers the whole wait and does not start
    // afresh with each try.
    if (clock_() - since < kCounterLockWaitMs) {
      // Another process is taking its number: a few milliseconds, never
      // a wait that holds the loop.
      phase_ = Phase::Waiting;
      After(kCounterRetryMs, [this, since] { TakeFromCounter(since); });
      return;
    }
    failure = std::string(rt::kCounterFile) + step.counterPath + "): " + rt::kCounterBusyTooLong;
  } else {
    failure = std::get<CounterFailed>(take).message;
  }
  // Not the device's fault and not a failed check: the run cannot tell.
  Record record = Base(RecordEvent::Command);
  record.line = step.line;
  record.verdict = Verdict::Uncertain;
  record.detail = std::move(failure);
  Emit(std::move(record));
  Leave();
}

// Both sources of a number, the counter file and the operator, end here. The number and the
// Setting state are stored before the command is sent, because AfterIdentityAnswer judges the
// answers by them.
void DeviceRun::Assign(std::uint32_t identifier) {
  const int row = RowOf("SDN");
  assigned_ = identifier;
  assigning_ = Assigning::Setting;
  const auto wire = ComposeCommand(row, CatalogueParamKinds().at(static_cast<std::size_t>(row)),
                                   "$" + HexText(static_cast<std::int32_t>(identifier), 8), -1);
  Send(row, *wire);
}

void DeviceRun::AskOperator(const RunStep& step) {
  // Set before the question is put, because OnReply drops a reply that arrives in any other phase.
  phase_ = Phase::Asking;
  OperatorQuestion question;
  question.label = identity_.label;
  question.link = identity_.link;
  question.identifier = identifier_;
  question.text = step.question;
  question.kind = step.action == StepAction::AssignAsk  ? AnswerKind::Identifier
                  : step.action == StepAction::AskValue ? AnswerKind::Value
                                                        : AnswerKind::YesNo;
  if (step.measure) question.unit = step.measure->unit;
  question.timeoutMs = step.questionTimeoutMs;
  // The reply may come after the run is destroyed. The callback holds the run weakly and then does
  // nothing.
  std::weak_ptr<DeviceRun*> weak = alive_;
  auto done = [weak](OperatorReply reply) {
    if (const auto self = weak.lock()) (*self)->OnReply(std::move(reply));
  };
  if (!plan_.questions) {
    // Posted, not called directly, so that OnReply runs from the event loop after this method has
    // returned, as it would for a reply given later.
    scheduler_.Post([done] { done(OperatorReply{std::nullopt, "", rt::kNobodyToAsk}); });
    return;
  }
  question_ = plan_.questions->Ask(std::move(question), std::move(done));
}

void DeviceRun::OnReply(OperatorReply reply) {
  // An answered question must not be withdrawn any more, so its id is cleared even when the reply
  // comes too late to count.
  question_ = 0;
  if (phase_ != Phase::Asking) return;
  const RunStep& step = plan_.steps[step_ - 1];
  Record record = Base(RecordEvent::Command);
  record.line = step.line;
  record.answer = reply.typed;
  if (step.action == StepAction::AssignAsk) {
    if (reply.answer) {
      // AskOperator asked for an Identifier in this case, so the answer has to hold a uint32;
      // std::get throws on another type.
      Assign(std::get<std::uint32_t>(*reply.answer));
      return;
    }
    // Without a number there is nothing to assign, and the run leaves service mode whatever
    // stopOnFail says, as this path does not go through Continue.
    record.verdict = Verdict::NoAnswer;
    record.detail = reply.failure;
    Emit(std::move(record));
    Leave();
    return;
  }
  MeasureLimits limits;
  if (step.measure) limits = *step.measure;
  // A measurement without a name of its own is reported under the question's text.
  if (limits.name.empty()) limits.name = step.question;
  Measurement m = MeasurementOf(limits, MeasurementSource::Operator, step.line, pass_);
  if (step.action == StepAction::AskYesNo) {
    // A yes or no has no limits to show.
    m.low.reset();
    m.high.reset();
    record.expect = record_texts::kYes;
  } else {
    record.expect = WithUnit(limits);
  }
  if (!reply.answer) {
    // Neither a pass nor a failure: nobody said.
    record.verdict = Verdict::NoAnswer;
    record.detail = reply.failure;
  } else if (const bool* yes = std::get_if<bool>(&*reply.answer)) {
    m.value = *yes ? 1.0 : 0.0;
    if (!*yes) {
      record.verdict = Verdict::Failed;
      record.detail = rt::kOperatorSaidNo;
    }
  } else {
    m.value = std::get<double>(*reply.answer);
    if (!Within(*m.value, limits)) {
      record.verdict = Verdict::Failed;
      record.detail = rt::kOperatorOutOfLimits + DecimalFractionText(*m.value) + " " + limits.unit +
                      ", " + WithUnit(limits);
    }
  }
  m.outcome = OutcomeOf(record.verdict);
  m.detail = record.detail;
  record.measurement = std::move(m);
  // Copied out first, because the record is moved away by Emit and Continue still needs the
  // verdict.
  const Verdict verdict = record.verdict;
  Emit(std::move(record));
  Continue(verdict);
}

void DeviceRun::Continue(Verdict verdict) {
  // A run that has ended stays ended; without this the phase would go from Done back to Running.
  if (phase_ == Phase::Done) return;
  // Any verdict but Ok counts here, so with stopOnFail a question nobody answered stops the run
  // just as a failed one does.
  if (verdict != Verdict::Ok && plan_.stopOnFail) {
    Leave();
    return;
  }
  phase_ = Phase::Running;
  NextStep();
}

void DeviceRun::WithdrawQuestion() {
  // The id is zeroed before Withdraw is called, so a second call finds no question and does
  // nothing.
  if (question_ != 0 && plan_.questions) plan_.questions->Withdraw(std::exchange(question_, 0));
}

}  // namespace zmt
