#pragma once
// One device's runs as the window shows them: rows of text, newest first,
// and the selected run's measurements, read from the history's file
// without ever writing it. Everything the file gives is shown with its
// control characters blanked; every problem becomes one line for the
// operator in place of the rows.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/device_verdict.h"

namespace zmt::history {

// How many of a device's runs the window reads at most: enough for a
// device's whole commissioning, few enough to read at a click.
inline constexpr std::size_t kShownRunsLimit = 200;
// A device's identifier is a decimal number; anything longer was not typed
// for one.
inline constexpr std::size_t kMaxIdentifierBytes = 64;

inline constexpr std::size_t kRunColumnCount = 5;  // start, station, operator, plan, outcome
inline constexpr std::size_t kMeasurementColumnCount = 5;  // name, value, unit, limits, outcome

struct RunRow {
  std::int64_t id = 0;
  std::int64_t startMs = 0;
  std::string identifier;
  std::size_t omittedMeasurements = 0;
  std::array<std::string, kRunColumnCount> cells;
};

struct DeviceHistory {
  std::vector<RunRow> runs;  // newest first
  std::string line;          // the count, that older runs were left out, or what went wrong
  bool failed = false;
};

struct RunMeasurements {
  std::vector<std::array<std::string, kMeasurementColumnCount>> rows;
  std::string line;
  bool failed = false;
};

// The identifier as the window looks it up: without surrounding blanks, cut
// at kMaxIdentifierBytes.
std::string IdentifierOf(std::string_view typed);

// `path` is the history's file, nothing when no history is kept. An empty
// identifier reads nothing.
DeviceHistory ReadDeviceHistory(const std::optional<std::string>& path, std::string_view identifier,
                                std::size_t limit = kShownRunsLimit);
RunMeasurements ReadRunMeasurements(const std::optional<std::string>& path, const RunRow& run);

// The cells' words, shared with the tests.
std::string StartText(std::int64_t startMs);  // local time, "2026-12-17 14:03:07"
std::string ValueText(double value);          // shortest exact text, decimal comma
std::string LimitsText(const std::optional<double>& low, const std::optional<double>& high);
std::array<std::string, kRunColumnCount> RunCells(const DeviceVerdict& verdict);
std::array<std::string, kMeasurementColumnCount> MeasurementCells(const Measurement& measurement);

}  // namespace zmt::history
