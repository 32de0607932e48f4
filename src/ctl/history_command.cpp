/*
 * Turns the arguments after "history" into options, the options into a query, and writes each
 * matching stored run as text or as one JSON object. RunHistoryCommand drives this and refuses bad
 * options before it opens a database. The path comes from the option, the settings and the
 * environment; HistoryReader then hands over the runs one by one, RunText or RunJson formats each,
 * and Put writes it. With --sync, control passes to Sync, which opens the store for writing and
 * calls HistorySyncCommand.
 */
#include "ctl/history_command.h"

#include <ctime>
#include <map>
#include <optional>

#include "console/command_line.h"
#include "core/integer_text.h"
#include "core/utf8.h"
#include "ctl/ctl_settings.h"
#include "ctl/ctl_texts.h"
#include "ctl/history_command_texts.h"
#include "ctl/history_days.h"
#include "ctl/history_sync.h"
#include "ctl/input_file.h"
#include "history/history_reader.h"
#include "history/sqlite_store.h"
#include "record/record_format.h"
#include "settings/ini_document.h"

namespace zmt::ctl {
namespace {

namespace htexts = history_texts;

// Values stay as typed here. ParseHistoryOptions vouches only that each name is known and given
// once; RunHistoryCommand judges days and outcomes.
struct HistoryOptions {
  std::optional<std::string> identifier;
  std::map<std::string, std::string> values;  // --name VALUE, by name
  bool json = false;
  bool help = false;
  bool sync = false;
};

// Names without their dashes. RunHistoryCommand looks up the same words, so a name added here is
// accepted but has no effect until it is read there.
constexpr const char* kValueOptions[] = {"history", "settings", "since",
                                         "until",   "outcome",  "station"};

std::variant<HistoryOptions, std::string> ParseHistoryOptions(
    const std::vector<std::string>& args) {
  HistoryOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--json") {
      options.json = true;
      continue;
    }
    if (arg == "--help") {
      options.help = true;
      continue;
    }
    if (arg == "--sync") {
      options.sync = true;
      continue;
    }
    if (!arg.starts_with("--")) {
      if (options.identifier) return std::string(htexts::kOneIdentifier) + arg;
      options.identifier = arg;
      continue;
    }
    const std::size_t equals = arg.find('=');
    // For --since=today, equals is 7 and the count 5, which leaves "since". Without an = the count
    // is npos, the rest of the string. The two dashes were checked above, so equals is at least 2
    // and the subtraction cannot wrap.
    const std::string name = arg.substr(2, equals == std::string::npos ? equals : equals - 2);
    bool known = false;
    for (const char* o : kValueOptions) known = known || name == o;
    if (!known) return std::string(texts::kUnknownOption) + arg;
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // Takes the next argument whatever it looks like and steps past it: --since --json makes
      // --json the day.
      value = args[++i];
    } else {
      return std::string(texts::kMissingValue) + "--" + name;
    }
    if (!options.values.emplace(name, value).second) {
      return std::string(texts::kTwice) + "--" + name;
    }
  }
  return options;
}

std::string Shown(const std::string& text) { return BlankControls(text, false); }

// Local time in whole seconds: 1999 ms counts as second 1. A time that localtime_r cannot convert
// shows as a question mark.
std::string LocalTimeText(std::int64_t ms) {
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  if (localtime_r(&seconds, &tm) == nullptr) return "?";
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return std::string(text, length);
}

// Shortest text that reads back as the same number; the operator's decimal
// comma, as the window writes channels.
std::string NumberText(double value, bool comma) {
  // The comma flag also picks the fallback when there is no finite text: a question mark for the
  // operator, null for JSON, which has no notation for infinity or NaN.
  return FiniteDecimalText(value, comma ? ',' : '.').value_or(comma ? "?" : "null");
}

std::string MeasurementLine(const Measurement& m) {
  std::string line = "    " + Shown(m.name) + ": ";
  const auto answer = YesNoText(m);
  line += answer ? *answer : m.value ? NumberText(*m.value, true) : htexts::kNoValue;
  if (!m.unit.empty()) line += " " + Shown(m.unit);
  // A missing limit leaves its side empty: a low of 4.5 alone prints as (4,5..).
  if (m.low || m.high) {
    line += " (" + (m.low ? NumberText(*m.low, true) : "") + ".." +
            (m.high ? NumberText(*m.high, true) : "") + ")";
  }
  line += std::string(" ") + OutcomeText(m.outcome);
  if (!m.detail.empty()) line += " – " + Shown(m.detail);
  return line;
}

// The first line's fields follow the column order of kHeading, so the two must change together.
// Measurements come after it, indented, one to a line.
std::string RunText(const DeviceVerdict& v) {
  std::string device = v.identifier.empty() ? "?" : Shown(v.identifier);
  device += " (" + Shown(v.link) + (v.label.empty() ? "" : ", " + Shown(v.label)) + ")";
  std::string text = LocalTimeText(v.startMs) + " | " + device + " | " + Shown(v.station) + " | " +
                     Shown(v.operatorName) + " | " + Shown(v.plan) + " | " +
                     OutcomeText(v.outcome) + "\n";
  for (const Measurement& m : v.measurements) text += MeasurementLine(m) + "\n";
  if (v.omittedMeasurements > 0) {
    text += "    " + std::to_string(v.omittedMeasurements) + htexts::kOmittedMeasurements + "\n";
  }
  return text;
}

std::string OptionalNumber(const std::optional<double>& value) {
  return value ? NumberText(*value, false) : "null";
}

// Puts the newline only after the closing brace, so a consumer can read one run per line. Numbers
// take a decimal point, and a missing value or limit is null.
std::string RunJson(const history::StoredRun& run) {
  const DeviceVerdict& v = run.verdict;
  std::string out = "{\"id\":" + std::to_string(run.id);
  out += ",\"station\":" + JsonString(v.station);
  out += ",\"identifier\":" + JsonString(v.identifier);
  out += ",\"link\":" + JsonString(v.link);
  out += ",\"label\":" + JsonString(v.label);
  out += ",\"address\":" + std::to_string(v.address);
  out += ",\"operator\":" + JsonString(v.operatorName);
  out += ",\"plan\":" + JsonString(v.plan);
  out += ",\"plan_hash\":" + JsonString(v.planHash);
  out += ",\"start\":" + JsonString(IsoTimeText(RecordTime(std::chrono::milliseconds(v.startMs))));
  out += ",\"start_ms\":" + std::to_string(v.startMs);
  out += ",\"end_ms\":" + std::to_string(v.endMs);
  out += std::string(",\"outcome\":\"") + OutcomeKey(v.outcome) + "\"";
  out += ",\"omitted_measurements\":" + std::to_string(v.omittedMeasurements);
  out += ",\"synced\":" + std::string(run.synced ? "true" : "false");
  out += ",\"measurements\":[";
  for (std::size_t i = 0; i < v.measurements.size(); ++i) {
    const Measurement& m = v.measurements[i];
    if (i > 0) out += ",";
    out += "{\"pass\":" + std::to_string(m.pass) + ",\"line\":" + std::to_string(m.line);
    out += ",\"name\":" + JsonString(m.name) + ",\"unit\":" + JsonString(m.unit);
    out += std::string(",\"source\":\"") +
           (m.source == MeasurementSource::Operator ? "operator" : "device") + "\"";
    out += ",\"value\":" + OptionalNumber(m.value) + ",\"low\":" + OptionalNumber(m.low) +
           ",\"high\":" + OptionalNumber(m.high);
    out += std::string(",\"outcome\":\"") + OutcomeKey(m.outcome) + "\"";
    out += ",\"detail\":" + JsonString(m.detail) + "}";
  }
  out += "]}\n";
  return out;
}

// Returns the exit status so that callers can report and leave in one statement. The message is an
// argument of the format, so a percent sign in it prints as it is.
int Usage(const HistoryCommandContext& context, const std::string& message) {
  std::fprintf(context.err, "%s%s\n%s\n", texts::kProgram, message.c_str(), texts::kSeeHelp);
  return kExitUsage;
}

// Success means only that stdio took the text; a full disk may not show until the buffer is
// flushed, so callers check fflush too.
bool Put(std::FILE* stream, const std::string& text) {
  return std::fputs(text.c_str(), stream) != EOF;
}

// What waits in the bench's file goes to the factory's server; the file is
// opened for writing, since what was delivered is marked there.
int Sync(const std::optional<std::string>& historyOption,
         const std::optional<std::string>& settingsOption, const HistoryCommandContext& context) {
  const std::string settingsPath = settingsOption.value_or(context.defaultSettingsPath);
  const IniDocument settings(settingsPath);
  if (const auto& failure = settings.ReadFailure()) {
    return Usage(context,
                 texts::kSettingsUnreadable + settingsPath + ": " + DescribeReadFailure(*failure));
  }
  // One --history value may name a server or a file, so it is offered to ChooseHistoryServer here
  // and to HistoryFileOption below.
  auto server = ChooseHistoryServer(historyOption, SettingsHistoryServer(settings));
  if (const auto* error = std::get_if<UsageError>(&server)) return Usage(context, error->message);
  const auto path =
      history::HistoryPath(HistoryFileOption(historyOption),
                           ReadSettingsDefaults(settings).historyPath, context.environment);
  if (!path) return Usage(context, htexts::kHistoryOff);
  auto opened = history::SqliteStore::Open(*path);
  if (const auto* error = std::get_if<history::HistoryError>(&opened)) {
    std::fprintf(context.err, "%s%s\n", texts::kProgram, error->text.c_str());
    return kExitHistoryFailed;
  }
  // The variant in opened owns the store and must outlive this reference and the call below.
  auto& store = *std::get<std::unique_ptr<history::SqliteStore>>(opened);
  return HistorySyncCommand(store, std::get<std::optional<std::string>>(server), context.out,
                            context.err);
}

}  // namespace

int RunHistoryCommand(const std::vector<std::string>& args, const HistoryCommandContext& context) {
  const auto parsed = ParseHistoryOptions(args);
  if (const auto* error = std::get_if<std::string>(&parsed)) return Usage(context, *error);
  const HistoryOptions& options = std::get<HistoryOptions>(parsed);
  if (options.help) {
    if (!Put(context.out, htexts::kUsage) || std::fflush(context.out) != 0) {
      return kExitOutputFailed;
    }
    return 0;
  }
  const auto value = [&](const char* name) -> std::optional<std::string> {
    const auto found = options.values.find(name);
    if (found == options.values.end()) return std::nullopt;
    return found->second;
  };

  // Comes before the query is checked, so a sync needs neither an identifier nor --since.
  if (options.sync) return Sync(value("history"), value("settings"), context);

  history::RunQuery query;
  query.identifier = options.identifier;
  query.station = value("station");
  if (const auto outcome = value("outcome")) {
    query.outcome = history::OutcomeOfKey(*outcome);
    if (!query.outcome) return Usage(context, htexts::kBadOutcome + Shown(*outcome));
  }
  const auto day = [&](const std::string& word) -> std::optional<std::int64_t> {
    return DayStartMs(word, context.nowMs);
  };
  for (const char* name : {"since", "until"}) {
    const auto word = value(name);
    if (!word) continue;
    const auto start = day(*word);
    if (!start) {
      char message[512];
      // kBadDay serves as the format and must keep its single %s. The word is cut to 64 bytes to
      // leave room for the rest of the message, and snprintf stops at the buffer's end in any
      // case.
      std::snprintf(message, sizeof message, htexts::kBadDay, Shown(word->substr(0, 64)).c_str());
      return Usage(context, message);
    }
    if (std::string(name) == "since") {
      query.sinceMs = start;
    } else {
      // The bound is the start of the following day, exclusive, so the named day counts in full.
      query.untilMs = NextDayStartMs(*start);
    }
  }
  // The same day for both leaves a span of one day and passes. With --until one day earlier, its
  // bound equals the start of --since, an empty span, hence <= and not <.
  if (query.sinceMs && query.untilMs && *query.untilMs <= *query.sinceMs) {
    return Usage(context, htexts::kUntilBeforeSince);
  }
  // A station, an outcome or --until alone is not enough; an identifier or a start day must narrow
  // the query.
  if (!query.identifier && !query.sinceMs) return Usage(context, htexts::kNeedsWhat);

  // The database: the option's, else the settings file's, else the default.
  const std::string settingsPath = value("settings").value_or(context.defaultSettingsPath);
  const IniDocument settings(settingsPath);
  if (const auto& failure = settings.ReadFailure()) {
    return Usage(context,
                 texts::kSettingsUnreadable + settingsPath + ": " + DescribeReadFailure(*failure));
  }
  const auto path =
      history::HistoryPath(HistoryFileOption(value("history")),
                           ReadSettingsDefaults(settings).historyPath, context.environment);
  if (!path) return Usage(context, htexts::kHistoryOff);

  auto opened = history::HistoryReader::Open(*path);
  if (const auto* error = std::get_if<history::HistoryError>(&opened)) {
    std::fprintf(context.err, "%s%s\n", texts::kProgram, error->text.c_str());
    return kExitHistoryFailed;
  }
  auto& reader = *std::get<std::unique_ptr<history::HistoryReader>>(opened);

  bool any = false;
  bool outputFailed = false;
  // JSON output gets neither a heading nor a line for an empty result, so each line of it is an
  // object.
  if (!options.json) outputFailed = !Put(context.out, std::string(htexts::kHeading) + "\n");
  const auto error =
      outputFailed ? std::nullopt : reader.ForEach(query, [&](history::StoredRun&& run) {
        any = true;
        outputFailed = !Put(context.out, options.json ? RunJson(run) : RunText(run.verdict));
        // After a failed write, false tells ForEach to stop.
        return !outputFailed;
      });
  if (!outputFailed && !any && !options.json) {
    outputFailed = !Put(context.out, std::string(htexts::kNone) + "\n");
  }
  if (std::fflush(context.out) != 0) outputFailed = true;
  // A database error is reported ahead of a failed write; runs already printed stay on the output.
  if (error) {
    std::fprintf(context.err, "%s%s\n", texts::kProgram, error->text.c_str());
    return kExitHistoryFailed;
  }
  if (outputFailed) {
    std::fprintf(context.err, "%s%s\n", texts::kProgram, texts::kOutputFailed);
    return kExitOutputFailed;
  }
  return 0;
}

}  // namespace zmt::ctl
