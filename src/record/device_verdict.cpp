/*
 * Maps each step verdict to one of four outcomes, and each outcome to a key for machines and a
 * word for the operator.
 */
#include "record/device_verdict.h"

#include "record/record_texts.h"

namespace zmt {

const char* OutcomeKey(Outcome outcome) {
  switch (outcome) {
    case Outcome::Pass:
      return "pass";
    case Outcome::Fail:
      return "fail";
    case Outcome::Error:
      return "error";
    case Outcome::Aborted:
      return "aborted";
  }
  return "";
}

const char* OutcomeText(Outcome outcome) {
  using namespace record_texts;
  switch (outcome) {
    case Outcome::Pass:
      return kOutcomePass;
    case Outcome::Fail:
      return kOutcomeFail;
    case Outcome::Error:
      return kOutcomeError;
    case Outcome::Aborted:
      return kOutcomeAborted;
  }
  return "";
}

Outcome OutcomeOf(Verdict verdict) {
  switch (verdict) {
    case Verdict::Ok:
      return Outcome::Pass;
    case Verdict::Failed:
    // The device replied but did not meet the step, so a refusal counts against it like a failed
    // check.
    case Verdict::Refused:
      return Outcome::Fail;
    case Verdict::Interrupted:
      return Outcome::Aborted;
    case Verdict::NoAnswer:
    case Verdict::LeftService:
    case Verdict::LinkFailed:
    case Verdict::LinkLost:
    // These say nothing definite about the device, so they become an error and not a fail.
    case Verdict::Uncertain:
      return Outcome::Error;
  }
  // A value outside the enumerators counts as an error, so it cannot pass a device.
  return Outcome::Error;
}

}  // namespace zmt
