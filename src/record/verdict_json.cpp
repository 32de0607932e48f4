/*
 * Builds a device's whole verdict as one JSON object: who and what was tested, the times, the
 * outcome, then the measurements and steps as arrays. The nested objects come from the same
 * writers as the single records, so a change to those changes this document too.
 */
#include "record/verdict_json.h"

#include <chrono>

#include "record/record_format.h"

namespace zmt {
namespace {

// Takes milliseconds since the clock's epoch, the same count the _ms members carry as plain
// numbers.
std::string IsoOfMs(std::int64_t ms) {
  return IsoTimeText(RecordTime(std::chrono::milliseconds(ms)));
}

// Begins with a comma, so a member must already stand before it. The name is not escaped.
void Member(std::string& out, const char* name, const std::string& text) {
  out.append(",\"").append(name).append("\":");
  AppendJsonString(out, text);
}

}  // namespace

std::string VerdictJsonLine(const DeviceVerdict& v) {
  std::string out = "{\"event\":\"verdict\"";
  Member(out, "identifier", v.identifier);
  Member(out, "link", v.link);
  Member(out, "label", v.label);
  out.append(",\"address\":").append(std::to_string(v.address));
  Member(out, "station", v.station);
  Member(out, "operator", v.operatorName);
  Member(out, "plan", v.plan);
  Member(out, "plan_hash", v.planHash);
  Member(out, "start", IsoOfMs(v.startMs));
  Member(out, "end", IsoOfMs(v.endMs));
  out.append(",\"start_ms\":").append(std::to_string(v.startMs));
  out.append(",\"end_ms\":").append(std::to_string(v.endMs));
  out.append(",\"outcome\":\"").append(OutcomeKey(v.outcome)).append("\"");
  out.append(",\"measurements\":[");
  for (std::size_t i = 0; i < v.measurements.size(); ++i) {
    if (i > 0) out.push_back(',');
    AppendMeasurementJson(out, v.measurements[i]);
  }
  out.append("],\"omitted_measurements\":").append(std::to_string(v.omittedMeasurements));
  out.append(",\"steps\":[");
  for (std::size_t i = 0; i < v.steps.size(); ++i) {
    // The shared writer gives members without braces or a time, so the braces are added here.
    out.append(i > 0 ? ",{" : "{");
    AppendRecordJsonFields(out, v.steps[i]);
    out.push_back('}');
  }
  out.append("],\"omitted_steps\":").append(std::to_string(v.omittedSteps));
  out.push_back('}');
  return out;
}

}  // namespace zmt
