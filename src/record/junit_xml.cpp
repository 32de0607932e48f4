/*
 * Writes device verdicts as a JUnit XML report. Each Add turns one verdict into a finished
 * testsuite element, appends it to body_ and adds its counts to the running totals; Document then
 * puts the header with those totals around the collected text. Text from the verdict goes through
 * XmlEscaped before it enters body_, so Document must not escape it again.
 */
#include "record/junit_xml.h"

#include <chrono>

#include "core/utf8.h"
#include "record/record_format.h"
#include "record/record_texts.h"

namespace zmt {
namespace {

// XML 1.0's Char production less the control characters a terminal or an
// editor showing the report would act on.
bool Allowed(char32_t code) {
  // Tested ahead of the control character check because these three are control characters that
  // XML permits.
  if (code == '\t' || code == '\n' || code == '\r') return true;
  if (IsControlCharacter(code)) return false;
  if (code >= 0xD800 && code <= 0xDFFF) return false;
  return code != 0xFFFE && code != 0xFFFF && code <= 0x10FFFF;
}

std::string Attribute(std::string_view text) { return XmlEscaped(text, true); }

std::string Seconds(std::int64_t ms) {
  // A clock set back during a run can make the end earlier than the start; such a span is reported
  // as zero.
  if (ms < 0) ms = 0;
  // Adding 1000 and dropping the first digit keeps the leading zeros: 12005 ms has the rest 5,
  // 1005 becomes "005", and the result is "12.005".
  const std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
  return std::to_string(ms / 1000) + "." + fraction;
}

// Falls back from the identifier to the label with its link, then to the link alone, so a device
// that was never identified still gets a usable name.
std::string SuiteName(const DeviceVerdict& v) {
  if (!v.identifier.empty()) return v.identifier;
  if (!v.label.empty()) return v.label + " (" + v.link + ")";
  return v.link;
}

std::string CaseName(const Record& step) {
  std::string name;
  // The pass number appears from the second pass on, which keeps a repeated line distinct from its
  // first run.
  if (step.pass > 1) name += std::to_string(step.pass) + ". " + record_texts::kPassWord + ", ";
  if (step.line > 0) name += std::to_string(step.line) + ". " + record_texts::kLineWord + ": ";
  // An operator's answer sends nothing: what was asked names it.
  const std::string shown = CommandShown(step);
  if (shown.empty() && step.measurement) return name + step.measurement->name;
  return name + shown;
}

enum class CaseKind { Passed, Failure, Error, Skipped };

// Takes the worse of the step's own outcome and its measurement's, so a step that was answered
// properly but measured outside its limits is still a failure. The comparison relies on the order
// in which Outcome declares its enumerators.
CaseKind KindOf(const Record& step) {
  Outcome outcome = OutcomeOf(step.verdict);
  if (step.measurement && step.measurement->outcome > outcome) outcome = step.measurement->outcome;
  switch (outcome) {
    case Outcome::Pass:
      return CaseKind::Passed;
    case Outcome::Fail:
      return CaseKind::Failure;
    case Outcome::Error:
      return CaseKind::Error;
    case Outcome::Aborted:
      return CaseKind::Skipped;
  }
  return CaseKind::Error;
}

std::string Property(const char* name, const std::string& value) {
  return std::string("      <property name=\"") + name + "\" value=\"" + Attribute(value) +
         "\"/>\n";
}

}  // namespace

std::string XmlEscaped(std::string_view text, bool attribute) {
  // Repaired first, because the loop below dereferences each decoded character without testing it.
  const std::string valid = ValidUtf8(text);
  std::string out;
  out.reserve(valid.size());
  for (std::size_t at = 0; at < valid.size();) {
    const auto character = Utf8CharacterAt(valid, at);
    const char32_t code = character->code;
    if (!Allowed(code)) {
      // Left out.
    } else if (code == '&') {
      out.append("&amp;");
    } else if (code == '<') {
      out.append("&lt;");
    } else if (code == '>') {
      out.append("&gt;");
    } else if (code == '"') {
      out.append("&quot;");
    } else if (code == '\'') {
      out.append("&apos;");
    } else if (code == '\r' || (attribute && (code == '\n' || code == '\t'))) {
      // A parser turns a bare one into a blank (or CR LF into LF).
      out.append("&#").append(std::to_string(static_cast<unsigned>(code))).append(";");
    } else {
      out.append(valid, at, character->length);
    }
    // Runs for a left-out character too; otherwise the loop would stay on it for ever.
    at += character->length;
  }
  return out;
}

void JunitReport::Add(const DeviceVerdict& v) {
  const std::string suite = SuiteName(v);
  std::string cases;
  std::size_t failures = 0, errors = 0, skipped = 0;
  for (const Record& step : v.steps) {
    cases += "    <testcase name=\"" + Attribute(CaseName(step)) + "\" classname=\"" +
             Attribute(suite) + "\" time=\"" + Seconds(step.elapsedMs) + "\"";
    const CaseKind kind = KindOf(step);
    // A passed step closes its element at once and carries no message or body.
    if (kind == CaseKind::Passed) {
      cases += "/>\n";
      continue;
    }
    std::string message = VerdictText(step.verdict);
    if (!step.detail.empty()) message += ": " + step.detail;
    std::string body;
    if (!step.expect.empty())
      body += std::string(record_texts::kExpectWord) + ": " + step.expect + "\n";
    if (!step.answer.empty())
      body += std::string(record_texts::kAnswerWord) + ": " + step.answer + "\n";
    if (step.measurement) {
      body += MeasurementText(*step.measurement) + " " + OutcomeText(step.measurement->outcome);
      if (!step.measurement->detail.empty()) body += ": " + step.measurement->detail;
      body += "\n";
      if (step.measurement->outcome == Outcome::Fail && step.verdict == Verdict::Ok) {
        // The verdict alone would say that the step went well, so the failed measurement becomes
        // the message instead.
        message = MeasurementText(*step.measurement);
      }
    }
    const char* element = kind == CaseKind::Failure ? "failure"
                          : kind == CaseKind::Error ? "error"
                                                    : "skipped";
    // The comparison adds 0 or 1, and a step has one kind, so it is counted in at most one of the
    // three.
    failures += kind == CaseKind::Failure;
    errors += kind == CaseKind::Error;
    skipped += kind == CaseKind::Skipped;
    // The message is escaped as an attribute, where line breaks must become character references,
    // while the body is element text and keeps its line feeds.
    cases += ">\n      <" + std::string(element) + " message=\"" + Attribute(message) +
             "\" type=\"" + VerdictKey(step.verdict) + "\">" + XmlEscaped(body, false) + "</" +
             element + ">\n    </testcase>\n";
  }
  const std::int64_t ms = v.endMs - v.startMs;
  // The tests count covers the steps kept in the verdict; those past the limit show up only in the
  // omitted_steps property.
  body_ +=
      "  <testsuite name=\"" + Attribute(suite) + "\" tests=\"" + std::to_string(v.steps.size()) +
      "\" failures=\"" + std::to_string(failures) + "\" errors=\"" + std::to_string(errors) +
      "\" skipped=\"" + std::to_string(skipped) + "\" time=\"" + Seconds(ms) + "\" timestamp=\"" +
      Attribute(IsoTimeText(RecordTime(std::chrono::milliseconds(v.startMs)))) + "\" hostname=\"" +
      Attribute(v.station) + "\">\n    <properties>\n" + Property("identifier", v.identifier) +
      Property("link", v.link) + Property("label", v.label) +
      Property("address", std::to_string(v.address)) + Property("station", v.station) +
      Property("operator", v.operatorName) + Property("plan", v.plan) +
      Property("plan_hash", v.planHash) + Property("outcome", OutcomeKey(v.outcome)) +
      Property("omitted_steps", std::to_string(v.omittedSteps)) +
      Property("omitted_measurements", std::to_string(v.omittedMeasurements)) +
      "    </properties>\n" + cases + "  </testsuite>\n";
  ++suites_;
  tests_ += v.steps.size();
  failures_ += failures;
  errors_ += errors;
  skipped_ += skipped;
  // Negative spans add nothing, matching the zero that Seconds prints for the suite, so the total
  // stays the sum of the suite times.
  totalMs_ += ms > 0 ? ms : 0;
}

// Changes nothing in the report, so it can be called again after further Adds; with none it gives
// a valid document with zero counts and a time of "0.000".
std::string JunitReport::Document() const {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"zmtctl\" tests=\"" +
         std::to_string(tests_) + "\" failures=\"" + std::to_string(failures_) + "\" errors=\"" +
         std::to_string(errors_) + "\" skipped=\"" + std::to_string(skipped_) + "\" time=\"" +
         Seconds(totalMs_) + "\">\n" + body_ + "</testsuites>\n";
}

}  // namespace zmt
