/*
 * Turns a record and its time into a readable line, a JSON object or a CSV row, and supplies the
 * pieces other documents embed. The readable line takes the clock time and the operator's words;
 * the JSON and CSV forms take the ISO time and the fixed keys. Texts pass through one of three
 * writers, OneLine, AppendJsonString or AppendCsvField, which keep a foreign byte from breaking
 * the form around it. The answer's bytes go through RawShown and RawHexShown, so the access code
 * mask holds in both machine forms. Nothing is kept between calls, and no form appends a line end.
 */
#include "record/record_format.h"

#include <ctime>
#include <string_view>

#include "core/integer_text.h"
#include "core/utf8.h"
#include "record/device_verdict.h"
#include "record/record_texts.h"

namespace zmt {
namespace {

// std::tm stops at whole seconds, so the milliseconds travel beside it.
struct LocalTime {
  std::tm tm{};
  int millis = 0;
};

// Splits the time into whole seconds for localtime_r and a remainder of 0 to 999 that Millis can
// pad.
LocalTime Local(RecordTime time) {
  const auto since = time.time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  int millis = static_cast<int>(ms % 1000);
  // Division truncates toward zero, so a time before 1970 leaves a negative remainder: -1 ms gives
  // second 0 and -1, corrected here to second -1 and 999.
  if (millis < 0) {
    millis += 1000;
    --seconds;
  }
  LocalTime local;
  localtime_r(&seconds, &local.tm);
  local.millis = millis;
  return local;
}

// strftime returns 0 when the text does not fit, which gives an empty string here; a longer
// pattern than those used below needs the buffer checked again.
std::string Format(const char* pattern, const std::tm& tm) {
  char text[64];
  const std::size_t length = std::strftime(text, sizeof text, pattern, &tm);
  return std::string(text, length);
}

// Pads to three digits: 7 becomes ".007". The argument must be 0 to 999, as Local leaves it; a
// fourth digit would make the unsigned padding count wrap around.
std::string Millis(int millis) {
  const std::string digits = std::to_string(millis);
  return "." + std::string(3 - digits.size(), '0') + digits;
}

}  // namespace

// Text from a peer or a file may hold bytes that are no UTF-8; a record
// stays valid UTF-8 (JSON requires it) with U+FFFD in their place.
void AppendJsonString(std::string& out, std::string_view text) {
  // The loop below dereferences the decoded character without a check, which rests on the text
  // having been made valid first.
  const std::string valid = ValidUtf8(text);
  out.push_back('"');
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t at = 0; at < valid.size();) {
    const auto character = Utf8CharacterAt(valid, at);
    const char32_t code = character->code;
    // Every control character, C1 too, is escaped, so a JSON line shown on
    // a terminal cannot steer it.
    if (IsControlCharacter(code)) {
      out.append("\\u00");
      out.push_back(kHex[(code >> 4) & 0xF]);
      out.push_back(kHex[code & 0xF]);
    } else if (code == '"' || code == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(code));
    } else {
      // Copied as the character's whole byte sequence, so text beyond ASCII stays readable instead
      // of being escaped.
      out.append(valid, at, character->length);
    }
    at += character->length;
  }
  out.push_back('"');
}

namespace {

// Writes one field without its separator; the caller adds the comma. An empty text writes nothing.
void AppendCsvField(std::string& out, std::string_view text) {
  // CSV is looked at on terminals too: a device's escape sequence (C0 or
  // C1) must not reach one. Line breaks are kept, and the field quoted for
  // them.
  const std::string valid = BlankControls(text, true);
  // A spreadsheet reads a field that begins with = + - @ as a formula; the
  // texts come from devices and files, so such a field is kept as text.
  const bool formula =
      !valid.empty() && std::string_view("=+-@").find(valid[0]) != std::string_view::npos;
  // A plain field goes out bare. A comma, quote or line break would be read as structure, so it
  // forces the quoted form, as a formula does.
  if (!formula && valid.find_first_of(",\"\r\n") == std::string::npos) {
    out.append(valid);
    return;
  }
  out.push_back('"');
  // The apostrophe goes inside the quotes, so =1+1 is written as "'=1+1" and a reader of the
  // column gets the apostrophe as part of the text.
  if (formula) out.push_back('\'');
  for (const char ch : valid) {
    // A quote within a quoted field is written twice, otherwise it would end the field early.
    if (ch == '"') out.push_back('"');
    out.push_back(ch);
  }
  out.push_back('"');
}

// A text line holds one record: a line break from a device or a file would
// start a line that is none.
std::string OneLine(std::string_view text) { return BlankControls(text, false); }

// The lines of a detail (what happened, where, the system's words, what
// now) on the record's one line, each still readable as its own.
std::string DetailOneLine(std::string_view detail) {
  // Split first and blanked last: OneLine would turn the line breaks into blanks and the parts
  // could no longer be found. "a\r\n\nb" becomes "a | b", the empty line leaving no separator.
  std::string joined;
  for (std::size_t at = 0; at <= detail.size();) {
    std::size_t end = detail.find('\n', at);
    if (end == std::string_view::npos) end = detail.size();
    std::string_view part = detail.substr(at, end - at);
    if (!part.empty() && part.back() == '\r') part.remove_suffix(1);
    if (!joined.empty() && !part.empty()) joined.append(" | ");
    joined.append(part);
    // At the last part end is the text's size, so this steps one past it and ends the loop; the <=
    // in the condition admits the empty part after a final line break.
    at = end + 1;
  }
  return OneLine(joined);
}

// JSON has no form for infinity or NaN, so a value NumberText gives no text for becomes null, the
// same as a missing one.
void AppendJsonNumber(std::string& out, const std::optional<double>& value) {
  const std::string text = value ? NumberText(*value) : "";
  out.append(text.empty() ? "null" : text);
}

std::string NumberOrDash(const std::optional<double>& value) {
  const std::string text = value ? NumberText(*value) : "";
  return text.empty() ? "-" : text;
}

}  // namespace

// Used for the readable line. The JSON and CSV forms write the command field as it is and tell
// these steps apart by the event key.
std::string CommandShown(const Record& record) {
  if (record.event == RecordEvent::ServiceIn) return record_texts::kServiceRequest;
  if (record.event == RecordEvent::Link || record.event == RecordEvent::LinkBack) {
    return record_texts::kLink;
  }
  return record.command;
}

std::string NumberText(double value) { return FiniteDecimalText(value).value_or(""); }

const char* MeasurementSourceKey(MeasurementSource source) {
  return source == MeasurementSource::Operator ? "operator" : "device";
}

// Appends a complete object with its braces. Names, units and details are escaped; the keys for
// source and outcome are put between quotes directly, so they must stay free of characters JSON
// escapes.
void AppendMeasurementJson(std::string& out, const Measurement& m) {
  out.append("{\"name\":");
  AppendJsonString(out, m.name);
  out.append(",\"unit\":");
  AppendJsonString(out, m.unit);
  out.append(",\"source\":\"").append(MeasurementSourceKey(m.source)).append("\"");
  out.append(",\"value\":");
  AppendJsonNumber(out, m.value);
  out.append(",\"low\":");
  AppendJsonNumber(out, m.low);
  out.append(",\"high\":");
  AppendJsonNumber(out, m.high);
  out.append(",\"outcome\":\"").append(OutcomeKey(m.outcome)).append("\"");
  out.append(",\"detail\":");
  AppendJsonString(out, m.detail);
  out.append(",\"line\":").append(std::to_string(m.line));
  out.append(",\"pass\":").append(std::to_string(m.pass)).append("}");
}

std::optional<std::string> YesNoText(const Measurement& m) {
  // A value the operator typed always has its limits; an answer without
  // them is a yes or a no.
  if (m.source != MeasurementSource::Operator || m.low || m.high || !m.value) return std::nullopt;
  // Comparing doubles exactly is right here, since 1 and 0 are stored as such and not computed.
  // Another number falls through and is shown as a number.
  if (*m.value == 1.0) return record_texts::kYes;
  if (*m.value == 0.0) return record_texts::kNo;
  return std::nullopt;
}

// With both limits a reading looks like "name 5.1 V [4.9..5.2]"; with a low limit alone the
// bracket is [4.9..]. A limit that is absent leaves its side empty, while one that is present but
// not finite shows as "-".
std::string MeasurementText(const Measurement& m) {
  if (const auto answer = YesNoText(m)) return OneLine(m.name) + " " + *answer;
  std::string text = OneLine(m.name) + " " + NumberOrDash(m.value);
  if (!m.unit.empty()) text.append(" ").append(OneLine(m.unit));
  if (m.low || m.high) {
    text.append(" [").append(m.low ? NumberOrDash(m.low) : "").append("..");
    text.append(m.high ? NumberOrDash(m.high) : "").append("]");
  }
  return text;
}

std::string ClockText(RecordTime time) {
  const LocalTime local = Local(time);
  return Format("%H:%M:%S", local.tm) + Millis(local.millis);
}

std::string IsoTimeText(RecordTime time) {
  const LocalTime local = Local(time);
  std::string offset = Format("%z", local.tm);  // "+0100"
  // Five characters are sign, hours and minutes, so the colon goes in at index 3: "+0100" becomes
  // "+01:00". An offset of another length is left as it came.
  if (offset.size() == 5) offset.insert(3, ":");
  return Format("%Y-%m-%dT%H:%M:%S", local.tm) + Millis(local.millis) + offset;
}

// These keys go into the JSON and CSV forms without translation, so changing one breaks readers of
// existing records. The switch has no default, which lets a compiler warn when a new verdict has
// no case.
const char* VerdictKey(Verdict verdict) {
  switch (verdict) {
    case Verdict::Ok:
      return "ok";
    case Verdict::Failed:
      return "failed";
    case Verdict::Refused:
      return "refused";
    case Verdict::NoAnswer:
      return "no-answer";
    case Verdict::LeftService:
      return "left-service";
    case Verdict::LinkFailed:
      return "link-failed";
    case Verdict::LinkLost:
      return "link-lost";
    case Verdict::Interrupted:
      return "interrupted";
    case Verdict::Uncertain:
      return "uncertain";
  }
  return "";
}

const char* VerdictText(Verdict verdict) {
  using namespace record_texts;
  switch (verdict) {
    case Verdict::Ok:
      return kOk;
    case Verdict::Failed:
      return kFailed;
    case Verdict::Refused:
      return kRefused;
    case Verdict::NoAnswer:
      return kNoAnswer;
    case Verdict::LeftService:
      return kLeftService;
    case Verdict::LinkFailed:
      return kLinkFailed;
    case Verdict::LinkLost:
      return kLinkLost;
    case Verdict::Interrupted:
      return kInterrupted;
    case Verdict::Uncertain:
      return kUncertain;
  }
  return "";
}

// A new event needs its key here, otherwise its records carry an empty event. The keys are written
// into JSON unescaped.
const char* EventKey(RecordEvent event) {
  switch (event) {
    case RecordEvent::Link:
      return "link";
    case RecordEvent::ServiceIn:
      return "service-in";
    case RecordEvent::Command:
      return "command";
    case RecordEvent::ServiceOut:
      return "service-out";
    case RecordEvent::LinkBack:
      return "link-back";
    case RecordEvent::LinkOpen:
      return "link-open";
    case RecordEvent::LinkClose:
      return "link-close";
    case RecordEvent::Write:
      return "write";
    case RecordEvent::Answer:
      return "answer";
    case RecordEvent::Box:
      return "box";
    case RecordEvent::ErrorReport:
      return "error-report";
    case RecordEvent::RecordStopped:
      return "record-stopped";
  }
  return "";
}

bool PrintableAscii(const std::string& bytes) {
  for (const char ch : bytes) {
    // Holds whether char is signed or not: byte 0xE1 is negative in one case and fails the first
    // test, or 225 in the other and fails the second. An empty line passes as printable.
    if (ch < 0x20 || ch > 0x7E) return false;
  }
  return true;
}

std::string HexBytes(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char ch : bytes) {
    // Without the cast a byte above 0x7F could be negative, and its shifted value would index
    // before the table.
    const auto byte = static_cast<unsigned char>(ch);
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0xF]);
  }
  return out;
}

// A single masked byte withholds the whole line, since the text form has no way to mark one. An
// empty answer line gives an empty text, not nothing, so JSON can tell it from no answer.
std::optional<std::string> RawShown(const Record& record) {
  if (!record.raw || !PrintableAscii(*record.raw)) return std::nullopt;
  for (const bool masked : record.rawMasked) {
    if (masked) return std::nullopt;
  }
  return *record.raw;
}

std::optional<std::string> RawHexShown(const Record& record) {
  if (!record.raw) return std::nullopt;
  const std::string& bytes = *record.raw;
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The mask may be shorter than the line, and empty when nothing is masked; bytes past its end
    // count as unmasked. The line "SS" with its second byte masked gives "53**", two characters a
    // byte either way, so positions still match.
    const bool masked = i < record.rawMasked.size() && record.rawMasked[i];
    out.append(masked ? kMaskedHexByte : HexBytes(bytes.substr(i, 1)));
  }
  return out;
}

// Joins the parts with two spaces and leaves out those that are empty, so the columns are for the
// eye and not for parsing. The expectation and the raw bytes are not shown here.
std::string RecordTextLine(const Record& record, RecordTime time) {
  std::string line = ClockText(time);
  line.append("  ").append(OneLine(record.device));
  if (!record.label.empty()) line.append(" (").append(OneLine(record.label)).append(")");
  if (!record.identifier.empty()) line.append(" #").append(OneLine(record.identifier));
  line.append("  ").append(OneLine(CommandShown(record)));
  if (!record.answer.empty()) line.append("  ").append(OneLine(record.answer));
  line.append("  ").append(VerdictText(record.verdict));
  if (!record.detail.empty()) line.append(": ").append(DetailOneLine(record.detail));
  if (record.measurement) {
    line.append("  ").append(MeasurementText(*record.measurement));
    line.append(" ").append(OutcomeText(record.measurement->outcome));
  }
  return line;
}

std::string JsonString(std::string_view text) {
  std::string out;
  AppendJsonString(out, text);
  return out;
}

std::string RecordJsonLine(const Record& record, RecordTime time) {
  std::string out = "{\"time\":";
  AppendJsonString(out, IsoTimeText(time));
  out.push_back(',');
  AppendRecordJsonFields(out, record);
  out.append("}");
  return out;
}

// The member names stay the same for every record: a missing raw line or measurement is null and
// an unset text is "". It starts without a comma, so a caller that writes members before it, as
// RecordJsonLine does with the time, adds its own.
void AppendRecordJsonFields(std::string& out, const Record& record) {
  out.append("\"device\":");
  AppendJsonString(out, record.device);
  out.append(",\"label\":");
  AppendJsonString(out, record.label);
  out.append(",\"address\":").append(std::to_string(record.address));
  out.append(",\"pass\":").append(std::to_string(record.pass));
  out.append(",\"line\":").append(std::to_string(record.line));
  out.append(",\"event\":\"").append(EventKey(record.event)).append("\"");
  out.append(",\"command\":");
  AppendJsonString(out, record.command);
  out.append(",\"raw\":");
  if (const auto raw = RawShown(record)) {
    AppendJsonString(out, *raw);
  } else {
    out.append("null");
  }
  out.append(",\"raw_hex\":");
  if (const auto hex = RawHexShown(record)) {
    AppendJsonString(out, *hex);
  } else {
    out.append("null");
  }
  out.append(",\"answer\":");
  AppendJsonString(out, record.answer);
  out.append(",\"expect\":");
  AppendJsonString(out, record.expect);
  out.append(",\"verdict\":\"").append(VerdictKey(record.verdict)).append("\"");
  out.append(",\"detail\":");
  AppendJsonString(out, record.detail);
  out.append(",\"elapsed_ms\":").append(std::to_string(record.elapsedMs));
  out.append(",\"identifier\":");
  AppendJsonString(out, record.identifier);
  out.append(",\"measurement\":");
  if (record.measurement) {
    AppendMeasurementJson(out, *record.measurement);
  } else {
    out.append("null");
  }
}

// The order must match the fields RecordCsvLine writes, 23 in all; nothing ties the two together
// but this.
std::string RecordCsvHeader() {
  return "time,device,label,address,pass,line,event,command,raw,raw_hex,answer,expect,verdict,"
         "detail,elapsed_ms,identifier,measurement_name,measurement_unit,measurement_source,"
         "measurement_value,measurement_low,measurement_high,measurement_outcome";
}

std::string RecordCsvLine(const Record& record, RecordTime time) {
  std::string out;
  // Ends the field with a comma, so it suits all columns but the last, which is appended directly
  // to leave no comma at the row's end.
  const auto field = [&out](std::string_view text) {
    AppendCsvField(out, text);
    out.push_back(',');
  };
  field(IsoTimeText(time));
  field(record.device);
  field(record.label);
  field(std::to_string(record.address));
  field(std::to_string(record.pass));
  field(std::to_string(record.line));
  field(EventKey(record.event));
  field(record.command);
  // CSV has no null: a line withheld from this column and an empty one both leave it empty. The
  // hexadecimal column still carries the bytes of a line that is not printable.
  field(RawShown(record).value_or(""));
  field(RawHexShown(record).value_or(""));
  field(record.answer);
  field(record.expect);
  field(VerdictKey(record.verdict));
  field(record.detail);
  field(std::to_string(record.elapsedMs));
  // Appended after the first columns, so a reader that counts them still
  // finds each where it was.
  const Measurement* m = record.measurement ? &*record.measurement : nullptr;
  // Empty both for a missing number and for one that is not finite.
  const auto number = [](const std::optional<double>& value) {
    return value ? NumberText(*value) : std::string();
  };
  field(record.identifier);
  field(m ? m->name : "");
  field(m ? m->unit : "");
  field(m ? MeasurementSourceKey(m->source) : "");
  // Numbers of our own making: a leading "-" is a sign here, not a formula.
  if (m) {
    out.append(number(m->value)).append(",").append(number(m->low)).append(",");
    out.append(number(m->high)).append(",");
  } else {
    // Closes the three empty number columns, so a row without a measurement has as many columns as
    // one with it.
    out.append(",,,");
  }
  AppendCsvField(out, m ? OutcomeKey(m->outcome) : "");
  return out;
}

}  // namespace zmt
