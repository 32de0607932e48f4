#include "history/device_history.h"

#include <climits>
#include <ctime>

#include "core/integer_text.h"
#include "core/utf8.h"
#include "history/history_reader.h"
#include "history/history_texts.h"
#include "record/record_format.h"

namespace zmt::history {
namespace {

namespace wt = window_texts;

// The window reads on the console's own thread: a file another process
// holds is waited for briefly and then said to be locked, so the console
// never stands still for zmtctl's ten seconds.
constexpr std::int64_t kWindowBusyBoundMs = 300;

std::string Shown(std::string_view text) { return BlankControls(text, false); }

std::string ErrorLine(const HistoryError& error, const std::string& path) {
  // The reader's words for these name zmtctl's option and a writer's rights;
  // the window neither takes the option nor writes.
  switch (error.problem) {
    case HistoryProblem::Missing:
      return wt::kMissingBefore + Shown(path) + wt::kMissingAfter;
    case HistoryProblem::ReadOnly:
      return wt::kMissingBefore + Shown(path) + wt::kUnreadableAfter;
    default:
      return wt::kReadFailed + error.text;
  }
}

template <typename Result>
// `line` is moved into the result; the check does not see a move into a
// member of a dependent type.
// NOLINTNEXTLINE(performance-unnecessary-value-param): moved, as above
Result Failed(std::string line) {
  Result result;
  result.line = std::move(line);
  result.failed = true;
  return result;
}

}  // namespace

std::string IdentifierOf(std::string_view typed) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!typed.empty() && blank(typed.front())) typed.remove_prefix(1);
  while (!typed.empty() && blank(typed.back())) typed.remove_suffix(1);
  return std::string(typed.substr(0, kMaxIdentifierBytes));
}

std::string StartText(std::int64_t startMs) {
  const std::time_t seconds = static_cast<std::time_t>(startMs / 1000);
  std::tm tm{};
  if (localtime_r(&seconds, &tm) == nullptr) return "?";
  char text[48];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return length == 0 ? "?" : std::string(text, length);
}

std::string ValueText(double value) { return FiniteDecimalText(value, ',').value_or("?"); }

std::string LimitsText(const std::optional<double>& low, const std::optional<double>& high) {
  if (!low && !high) return "";
  return (low ? ValueText(*low) : "") + ".." + (high ? ValueText(*high) : "");
}

std::array<std::string, kRunColumnCount> RunCells(const DeviceVerdict& v) {
  return {StartText(v.startMs), Shown(v.station), Shown(v.operatorName), Shown(v.plan),
          OutcomeText(v.outcome)};
}

std::array<std::string, kMeasurementColumnCount> MeasurementCells(const Measurement& m) {
  std::string outcome = OutcomeText(m.outcome);
  if (!m.detail.empty()) outcome += " – " + Shown(m.detail);
  const auto answer = YesNoText(m);
  return {Shown(m.name),
          answer    ? *answer
          : m.value ? ValueText(*m.value)
                    : wt::kNoValue,
          Shown(m.unit), LimitsText(m.low, m.high), outcome};
}

DeviceHistory ReadDeviceHistory(const std::optional<std::string>& path, std::string_view identifier,
                                std::size_t limit) {
  const std::string wanted = IdentifierOf(identifier);
  if (wanted.empty()) return {{}, wt::kNoIdentifier, false};
  if (!path) return Failed<DeviceHistory>(wt::kHistoryOff);
  auto opened = HistoryReader::Open(*path, kWindowBusyBoundMs);
  if (const auto* error = std::get_if<HistoryError>(&opened)) {
    return Failed<DeviceHistory>(ErrorLine(*error, *path));
  }
  auto& reader = *std::get<std::unique_ptr<HistoryReader>>(opened);

  // The runs alone: a run's measurements (up to ten thousand) are read
  // when it is selected, so what is held stays small however many a run
  // stored. One past the limit tells whether older ones were left out.
  RunQuery query;
  query.identifier = wanted;
  query.newestFirst = true;
  query.measurements = false;
  query.limit = limit + 1;
  DeviceHistory history;
  bool olderLeftOut = false;
  if (const auto error = reader.ForEach(query, [&](StoredRun&& run) {
        if (history.runs.size() == limit) {
          olderLeftOut = true;
          return false;
        }
        RunRow row;
        row.id = run.id;
        row.startMs = run.verdict.startMs;
        row.identifier = run.verdict.identifier;
        row.omittedMeasurements = run.verdict.omittedMeasurements;
        row.cells = RunCells(run.verdict);
        history.runs.push_back(std::move(row));
        return true;
      })) {
    return Failed<DeviceHistory>(ErrorLine(*error, *path));
  }
  if (history.runs.empty()) {
    history.line = wt::kNoRunsBefore + Shown(wanted) + wt::kNoRunsAfter;
  } else if (olderLeftOut) {
    history.line = wt::kOlderLeftOutBefore +
                   DecimalText64(static_cast<std::int64_t>(history.runs.size())) +
                   wt::kOlderLeftOutAfter;
  } else {
    history.line = DecimalText64(static_cast<std::int64_t>(history.runs.size())) + wt::kRunsCount;
  }
  return history;
}

RunMeasurements ReadRunMeasurements(const std::optional<std::string>& path, const RunRow& run) {
  if (!path) return Failed<RunMeasurements>(wt::kHistoryOff);
  auto opened = HistoryReader::Open(*path, kWindowBusyBoundMs);
  if (const auto* error = std::get_if<HistoryError>(&opened)) {
    return Failed<RunMeasurements>(ErrorLine(*error, *path));
  }
  auto& reader = *std::get<std::unique_ptr<HistoryReader>>(opened);

  // The reader finds runs by device and time; among those that began in
  // the same millisecond (other stations, other links) the id picks ours.
  RunQuery query;
  query.identifier = run.identifier;
  query.sinceMs = run.startMs;
  if (run.startMs < INT64_MAX) query.untilMs = run.startMs + 1;
  bool found = false;
  RunMeasurements shown;
  std::size_t omitted = 0;
  if (const auto error = reader.ForEach(query, [&](StoredRun&& stored) {
        if (stored.id != run.id) return true;
        found = true;
        omitted = stored.verdict.omittedMeasurements;
        for (const Measurement& m : stored.verdict.measurements) {
          shown.rows.push_back(MeasurementCells(m));
        }
        return false;
      })) {
    return Failed<RunMeasurements>(ErrorLine(*error, *path));
  }
  if (!found) return Failed<RunMeasurements>(wt::kRunGone);
  if (shown.rows.empty() && omitted == 0) {
    shown.line = wt::kNoMeasurements;
  } else {
    shown.line =
        DecimalText64(static_cast<std::int64_t>(shown.rows.size())) + wt::kMeasurementsCount;
    if (omitted > 0) {
      shown.line +=
          " " + DecimalText64(static_cast<std::int64_t>(omitted)) + wt::kOmittedMeasurements;
    }
  }
  return shown;
}

}  // namespace zmt::history
