#include "ctl/summary_table.h"

#include <algorithm>

#include "core/utf8.h"
#include "ctl/ctl_texts.h"
#include "record/record_format.h"

namespace zmt::ctl {
namespace {

// Columns line up by characters, not bytes: the verdicts have accents.
std::size_t Width(const std::string& text) {
  std::size_t width = 0;
  for (std::size_t at = 0; at < text.size(); ++width) {
    const auto c = Utf8CharacterAt(text, at);
    at += c ? c->length : 1;
  }
  return width;
}

std::string Padded(const std::string& text, std::size_t width) {
  return text + std::string(width > Width(text) ? width - Width(text) : 0, ' ');
}

// A name from the devices file or the command line goes to a terminal:
// no control character (C0 or C1) and no byte that is no UTF-8 reaches it.
std::string Printable(const std::string& text) { return BlankControls(text, false); }

// Enough to see what went wrong on a line; the JSON and the JUnit report
// carry them all.
constexpr std::size_t kMaxFailedShown = 10;

// ":GP;" as the plan wrote it, "GP": the frame's ";" would read as the
// line's own separator.
std::string Unframed(const std::string& command) {
  if (command.size() >= 2 && command.front() == ':' && command.back() == ';') {
    return command.substr(1, command.size() - 2);
  }
  return command;
}

}  // namespace

std::string VerdictLine(const DeviceVerdict& v) {
  std::string line =
      std::string(texts::kVerdictLine) + (v.identifier.empty() ? "-" : Printable(v.identifier));
  if (!v.label.empty()) line += " (" + Printable(v.label) + ")";
  line += std::string("  ") + Printable(v.link) + "  " + OutcomeText(v.outcome);
  std::size_t failed = 0;
  const auto name = [&](const std::string& what) {
    if (failed < kMaxFailedShown) {
      line += failed == 0 ? std::string("  ") + texts::kVerdictNotHeld : std::string("; ");
      line += what;
    }
    ++failed;
  };
  for (const Measurement& m : v.measurements) {
    if (m.outcome == Outcome::Fail) name(MeasurementText(m));
  }
  // A command whose expectation did not hold, or that the device refused,
  // fails the device as a measurement does: the line names it by its place
  // in the plan and what went on the wire.
  for (const Record& r : v.steps) {
    if (r.measurement || OutcomeOf(r.verdict) != Outcome::Fail) continue;
    name(std::to_string(r.line) + texts::kVerdictStepLine + Printable(Unframed(r.command)));
  }
  if (failed > kMaxFailedShown) {
    line += std::string("; ") + texts::kVerdictMore + std::to_string(failed - kMaxFailedShown);
  }
  return line;
}

std::vector<std::string> SummaryTable(const std::vector<DeviceSummary>& devices) {
  std::vector<std::vector<std::string>> rows;
  rows.push_back(
      {texts::kSummaryDevice, texts::kSummaryVerdict, texts::kSummaryFailed, texts::kSummaryTime});
  for (const DeviceSummary& d : devices) {
    std::string name = Printable(d.device);
    if (!d.label.empty()) name += " (" + Printable(d.label) + ")";
    rows.push_back({name, d.started || d.verdict != Verdict::Ok ? VerdictText(d.verdict) : "-",
                    std::to_string(d.failed), std::to_string(d.elapsedMs)});
  }
  std::vector<std::size_t> widths(4, 0);
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], Width(row[i]));
  }
  std::vector<std::string> lines{texts::kSummaryTitle};
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      line += i + 1 < row.size() ? Padded(row[i], widths[i] + 2) : row[i];
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace zmt::ctl
