#pragma once
// What each series is called, in what unit it counts and which limits it is
// held to: the catalogue's caption and unit at first, the plan's name, unit
// and limits once a plan names the series' command. A plan loaded later
// takes the place of the earlier one, and a series that appears after the
// plan was loaded takes its names from it at once.
#include <cstddef>
#include <string>
#include <vector>

#include "graph/plan_limits.h"
#include "graph/series_reading.h"

namespace zmt {

struct LimitBand {
  double low = 0;
  double high = 0;
  friend bool operator==(const LimitBand&, const LimitBand&) = default;
};

struct SeriesLabel {
  std::string name;
  std::string unit;  // empty: not known
  // A plan may hold one command to several limits (the supply at rest and
  // while sending): each is drawn, under the first measurement's name.
  std::vector<LimitBand> bands;
  friend bool operator==(const SeriesLabel&, const SeriesLabel&) = default;
};

// "Tápfeszültség" in "mV" as the operator reads it: "Tápfeszültség (mV)".
std::string WithUnit(const std::string& text, const std::string& unit);

class SeriesLegend {
 public:
  // A plan may repeat a command thousands of times; bands past these add
  // nothing to the picture but its cost.
  static constexpr std::size_t kMaxBands = 8;

  // The series numbered Count() before the call, named by its first reading.
  void Add(const SeriesReading& first);
  void SetPlan(const GraphPlan& plan);

  std::size_t Count() const { return entries_.size(); }
  const SeriesLabel& Of(std::size_t series) const { return entries_[series].shown; }
  // As the operator reads it beside its box: "Tápfeszültség (mV)".
  std::string Text(std::size_t series) const;

 private:
  struct Entry {
    int row;
    std::optional<std::int64_t> parameter;
    SeriesLabel own;  // from the catalogue
    SeriesLabel shown;
  };
  void Apply(Entry& entry) const;

  GraphPlan plan_;
  std::vector<Entry> entries_;
};

}  // namespace zmt
