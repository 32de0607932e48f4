/*
 * Keeps each series' catalogue label beside the one shown, which Apply rebuilds from the plan.
 */
#include "graph/series_legend.h"

#include <algorithm>

namespace zmt {

void SeriesLegend::Add(const SeriesReading& first) {
  Entry entry{first.row,
              first.parameter,
              {first.caption.empty() ? first.series : first.caption, first.unit, {}},
              {}};
  Apply(entry);
  entries_.push_back(std::move(entry));
}

void SeriesLegend::SetPlan(const GraphPlan& plan) {
  plan_ = plan;
  for (Entry& entry : entries_) Apply(entry);
}

void SeriesLegend::Apply(Entry& entry) const {
  // Starting again from the catalogue label removes whatever an earlier plan had set.
  entry.shown = entry.own;
  bool named = false;
  for (const PlanLimit& limit : plan_.limits) {
    if (limit.row < 0 || limit.row != entry.row || limit.parameter != entry.parameter) continue;
    if (!named) {
      entry.shown.name = limit.name;
      entry.shown.unit = limit.unit;
      named = true;
    }
    const LimitBand band{limit.low, limit.high};
    auto& bands = entry.shown.bands;
    // Limits 1–5, 1–5 and 2–4 on one command give two bands, under the first limit's name and
    // unit.
    if (bands.size() < kMaxBands && std::find(bands.begin(), bands.end(), band) == bands.end()) {
      bands.push_back(band);
    }
  }
}

std::string WithUnit(const std::string& text, const std::string& unit) {
  return unit.empty() ? text : text + " (" + unit + ")";
}

std::string SeriesLegend::Text(std::size_t series) const {
  return WithUnit(Of(series).name, Of(series).unit);
}

}  // namespace zmt
