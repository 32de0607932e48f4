#pragma once
// Draws readings over time. Our own painter rather than Qt Charts: no
// further package to install and ship, nothing added to the main window's
// start-up (the graph window is built only when opened), and a draw reads
// summaries, so its cost follows the width in pixels, not the readings kept
// (figures in docs/performance.md).
#include <QColor>
#include <QRect>
#include <cstdint>
#include <vector>

#include "graph/series_legend.h"
#include "graph/series_store.h"

class QPainter;

namespace zmt {

// The time shown, [from, to) in ms since the store's origin.
struct GraphView {
  std::int64_t from = 0;
  std::int64_t to = 60'000;
};

QColor SeriesColour(std::size_t series);
// The series' colour, light enough that its curve over its limits stays
// the thing the eye follows.
QColor BandColour(std::size_t series);

// Where the curves go within `area`: the rest holds the axes' labels. The
// panes, one a unit, share it from top to bottom.
QRect PlotArea(const QRect& area);

// What a plot with no curve says: whether there are no readings at all, every
// series is hidden, or the readings lie outside the time shown. "No readings
// yet" for a view zoomed or dragged away from them would send the operator
// looking for a fault in the device.
const char* EmptyPlotNote(const SeriesStore& store, const std::vector<bool>& shown);

// `shown[i]` says whether series i is drawn (missing means shown); the
// legend names each series and gives its unit and limits. Returns the
// buckets read.
std::size_t PaintGraph(QPainter& painter, const QRect& area, const SeriesStore& store,
                       const SeriesLegend& legend, const std::vector<bool>& shown, GraphView view,
                       std::int64_t originEpochMs);

}  // namespace zmt
