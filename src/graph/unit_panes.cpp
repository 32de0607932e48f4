/*
 * Sorts the shown series into panes by their unit, titles each pane from the legend and pads the
 * value range its axis spans.
 */
#include "graph/unit_panes.h"

#include <algorithm>

namespace zmt {

std::vector<UnitPane> PanesByUnit(const SeriesLegend& legend, const std::vector<bool>& shown) {
  std::vector<UnitPane> panes;
  for (std::size_t s = 0; s < legend.Count(); ++s) {
    if (s < shown.size() && !shown[s]) continue;
    const std::string& unit = legend.Of(s).unit;
    // An empty unit goes straight to end(), so the branch below opens a new pane for it.
    auto pane = unit.empty() ? panes.end()
                             : std::find_if(panes.begin(), panes.end(),
                                            [&](const UnitPane& p) { return p.unit == unit; });
    if (pane == panes.end()) {
      panes.push_back({unit, {}});
      // push_back may move the panes, so the iterator is taken afresh.
      pane = panes.end() - 1;
    }
    pane->series.push_back(s);
  }
  return panes;
}

std::string PaneTitle(const UnitPane& pane, const SeriesLegend& legend) {
  std::string title;
  for (const std::size_t s : pane.series) {
    if (!title.empty()) title += ", ";
    title += legend.Of(s).name;
  }
  return WithUnit(title, pane.unit);
}

ValueScale FitValues(double low, double high) {
  // Readings are whole numbers; a plan's limits may be finer than one.
  if (high <= low) {
    low -= 1;
    high += 1;
  }
  // 5 to 5 becomes 4 to 6, padded by 0.1 to 3.9 to 6.1.
  const double pad = (high - low) * 0.05;
  return {low - pad, high + pad};
}

}  // namespace zmt
