#pragma once
// The three ways a record is written: a readable line, a JSON Lines object
// and a CSV row. The time is the moment the record was made, in local time.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "record/record.h"

namespace zmt {

using RecordTime = std::chrono::system_clock::time_point;

// Local time with milliseconds, e.g. "14:03:07.251".
std::string ClockText(RecordTime time);
// ISO 8601 local time with milliseconds and offset, e.g. "2026-12-15T14:03:07.251+01:00".
std::string IsoTimeText(RecordTime time);

// A JSON string of `text`: valid UTF-8, every control character escaped.
std::string JsonString(std::string_view text);

const char* VerdictKey(Verdict verdict);   // stable, for machines: "ok", "no-answer", ...
const char* VerdictText(Verdict verdict);  // the operator's Hungarian word
const char* EventKey(RecordEvent event);   // "link", "service-in", "command", "service-out"

// What a record names as sent: the command, or the step in its place
// ("szervízmód kérés" for the request, which carries the access code).
std::string CommandShown(const Record& record);
const char* MeasurementSourceKey(MeasurementSource source);  // "device", "operator"

std::string RecordTextLine(const Record& record, RecordTime time);
std::string RecordJsonLine(const Record& record, RecordTime time);
std::string RecordCsvHeader();
std::string RecordCsvLine(const Record& record, RecordTime time);

// A measured value or limit: the shortest text that reads back as the same
// double, with a decimal point; empty for infinity and NaN, which no form
// can carry.
std::string NumberText(double value);
// A JSON string of any bytes: valid UTF-8, every control character escaped.
void AppendJsonString(std::string& out, std::string_view text);
// A record's fields as JSON members, without braces and without its time,
// for the forms that hold records inside another document.
void AppendRecordJsonFields(std::string& out, const Record& record);
// A measurement as a JSON object.
void AppendMeasurementJson(std::string& out, const Measurement& measurement);
// "name value unit [low..high]" for a person; "-" where a value is missing.
std::string MeasurementText(const Measurement& measurement);

// The measured value as a person reads it: "igen" or "nem" for the answer to
// a yes-or-no question (kept as 1 or 0, so that every measurement is a
// number in the records and the databases), otherwise nothing.
std::optional<std::string> YesNoText(const Measurement& measurement);

// The answer's bytes as a record shows them: printable ASCII as it is, and
// otherwise nothing (the hexadecimal form carries them).
bool PrintableAscii(const std::string& bytes);
std::string HexBytes(const std::string& bytes);

// How the answer's bytes appear in a record: `raw` is the line when every
// byte is printable ASCII and none is masked; `raw_hex` gives each byte as
// two hexadecimal digits, and a masked one (a byte of the access code) as
// kMaskedHexByte, which no byte is written as.
inline constexpr const char* kMaskedHexByte = "**";
std::optional<std::string> RawShown(const Record& record);
std::optional<std::string> RawHexShown(const Record& record);

}  // namespace zmt
