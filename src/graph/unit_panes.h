#pragma once
// One pane for each unit, stacked over one time axis: readings of one unit
// share a value axis, and a reading of another unit never lies flat beside
// one a thousand times larger. Panes rather than a left and a right axis:
// each pane reads on its own, however many units a plan brings.
#include <cstddef>
#include <string>
#include <vector>

#include "graph/series_legend.h"

namespace zmt {

struct UnitPane {
  // Empty for a series whose unit is not known: it has a pane of its own,
  // since nothing says its numbers are on another's scale.
  std::string unit;
  std::vector<std::size_t> series;
  friend bool operator==(const UnitPane&, const UnitPane&) = default;
};

// The panes of the series shown (`shown[i]`, missing means shown), in the
// order their units first appear.
std::vector<UnitPane> PanesByUnit(const SeriesLegend& legend, const std::vector<bool>& shown);

// What the pane's axis is called: its series' names and their unit,
// "Tápfeszültség (mV)", "ADC lekérdezés 0, ADC lekérdezés 1 (counts)".
std::string PaneTitle(const UnitPane& pane, const SeriesLegend& legend);

// The values a pane's axis spans: the lowest and highest it must show with
// a twentieth of room above and below, and a flat range opened by one each
// way so its line runs through the middle.
struct ValueScale {
  double bottom = 0;
  double top = 0;
  friend bool operator==(const ValueScale&, const ValueScale&) = default;
};
ValueScale FitValues(double low, double high);

}  // namespace zmt
