/*
 * Draws the readings in view as stacked panes, one for each unit, over a common time axis.
 * PaintGraph first asks the store for one summary per pixel column and notes each series' value
 * range; with nothing in view it draws a note instead. Each pane then gets a scale fitted to its
 * readings and limits, and is painted from back to front: grid, limit bands, curves, title. The
 * time labels come last, below all panes. The result is the number of buckets the store visited, a
 * measure of the work done.
 */
#include "graph/qt/graph_painter.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "console/qt/qt_text.h"
#include "core/texts.h"
#include "graph/time_axis.h"
#include "graph/unit_panes.h"

namespace zmt {
namespace {

// Margins around the plot in pixels: the left one holds the value labels, the bottom one the time
// labels.
constexpr int kLeft = 64;
constexpr int kBottom = 20;
constexpr int kTop = 8;
constexpr int kRight = 12;
constexpr int kPaneGap = 8;

// Rounds range / ticks up to 1, 2 or 5 times a power of ten, so the grid has about `ticks` lines
// or fewer. A range of 100 with 4 ticks gives 25, rounded up to 50; a raw step of 70 passes 5 * 10
// and becomes 100. The range must be above zero for the logarithm.
double NiceStep(double range, int ticks) {
  const double raw = range / std::max(ticks, 1);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 5.0}) {
    if (m * power >= raw) return m * power;
  }
  return 10 * power;
}

// One series as seen in the view: a summary for each pixel column, and a range that stays empty
// when no column holds a reading.
struct Curve {
  std::vector<ColumnSummary> columns;
  std::optional<std::pair<std::int64_t, std::int64_t>> range;  // lowest, highest in view
};

}  // namespace

QColor SeriesColour(std::size_t series) {
  // Told apart on white and by most colour-blind eyes (Okabe and Ito).
  static const std::array<QColor, 8> kColours{
      QColor(0, 114, 178), QColor(213, 94, 0),   QColor(0, 158, 115), QColor(204, 121, 167),
      QColor(230, 159, 0), QColor(86, 180, 233), QColor(0, 0, 0),     QColor(240, 228, 66)};
  // The ninth series takes the first colour again.
  return kColours[series % kColours.size()];
}

QColor BandColour(std::size_t series) {
  QColor colour = SeriesColour(series);
  // About a fifth opaque, so the grid and overlapping bands show through.
  colour.setAlpha(48);
  return colour;
}

const char* EmptyPlotNote(const SeriesStore& store, const std::vector<bool>& shown) {
  if (store.PointCount() == 0) return texts::kGraphNoReadings;
  for (std::size_t s = 0; s < store.SeriesCount(); ++s) {
    // A series past the end of `shown` counts as shown.
    if (s >= shown.size() || shown[s]) return texts::kGraphNoneInView;
  }
  return texts::kGraphAllHidden;
}

QRect PlotArea(const QRect& area) { return area.adjusted(kLeft, kTop, -kRight, -kBottom); }

std::size_t PaintGraph(QPainter& painter, const QRect& area, const SeriesStore& store,
                       const SeriesLegend& legend, const std::vector<bool>& shown, GraphView view,
                       std::int64_t originEpochMs) {
  painter.fillRect(area, Qt::white);
  const QRect plot = PlotArea(area);
  // Past this point the plot's size and the view's span are positive, which the divisions below
  // rely on.
  if (plot.width() < 2 || plot.height() < 2 || view.to <= view.from) return 0;
  const int columns = plot.width();

  std::vector<UnitPane> panes = PanesByUnit(legend, shown);
  std::vector<Curve> curves(legend.Count());
  std::size_t buckets = 0;
  bool any = false;
  for (const UnitPane& pane : panes) {
    for (const std::size_t s : pane.series) {
      // A legend entry the store has no series for keeps an empty curve: its limit bands are still
      // drawn, but no line.
      if (s >= store.SeriesCount()) continue;
      std::size_t visited = 0;
      Curve& curve = curves[s];
      curve.columns = store.Columns(s, view.from, view.to, columns, &visited);
      buckets += visited;
      for (const ColumnSummary& c : curve.columns) {
        if (!c.any) continue;
        curve.range = curve.range ? std::pair{std::min(curve.range->first, c.min),
                                              std::max(curve.range->second, c.max)}
                                  : std::pair{c.min, c.max};
        any = true;
      }
    }
  }

  const QFontMetrics metrics = painter.fontMetrics();
  if (!any) {
    painter.setPen(QColor(160, 160, 160));
    painter.drawRect(plot.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::black);
    painter.drawText(plot, Qt::AlignCenter, ToQt(EmptyPlotNote(store, shown)));
    return buckets;
  }

  const QColor grid(225, 225, 225);
  const std::int64_t span = view.to - view.from;
  const auto x = [&](std::int64_t t) {
    return plot.left() + static_cast<double>(t - view.from) * columns / static_cast<double>(span);
  };
  const std::vector<TimeTick> ticks = TimeTicks(view.from, view.to, originEpochMs, plot.width());
  const int count = static_cast<int>(panes.size());
  // count is at least 1 here, since a reading was found through some pane. The last pane takes
  // what the division leaves over: at height 401 three panes get 128, 128 and 129 with two gaps of
  // 8.
  const int paneHeight = std::max(0, (plot.height() - kPaneGap * (count - 1)) / count);

  for (int p = 0; p < count; ++p) {
    const UnitPane& pane = panes[static_cast<std::size_t>(p)];
    const QRect box(plot.left(), plot.top() + p * (paneHeight + kPaneGap), plot.width(),
                    p == count - 1 ? plot.bottom() - (plot.top() + p * (paneHeight + kPaneGap)) + 1
                                   : paneHeight);
    // Panes too many for the height are left out rather than drawn inside out.
    if (box.height() < 4) continue;
    painter.setPen(QColor(160, 160, 160));
    painter.drawRect(box.adjusted(0, 0, -1, -1));

    // The limits count as much as the readings: a band far from them shows
    // how far.
    std::optional<std::pair<double, double>> range;
    const auto take = [&](double low, double high) {
      range = range ? std::pair{std::min(range->first, low), std::max(range->second, high)}
                    : std::pair{low, high};
    };
    for (const std::size_t s : pane.series) {
      if (curves[s].range) {
        take(static_cast<double>(curves[s].range->first),
             static_cast<double>(curves[s].range->second));
      }
      for (const LimitBand& band : legend.Of(s).bands) take(band.low, band.high);
    }
    // A pane with neither readings in view nor limits still needs a scale for its grid.
    const ValueScale scale = range ? FitValues(range->first, range->second) : FitValues(0, 0);
    const double yScale = (box.height() - 1) / (scale.top - scale.bottom);
    // Pixels grow downwards: scale.bottom lands on the box's last row and scale.top, height - 1
    // pixels higher, on its first.
    const auto y = [&](double v) { return box.bottom() - (v - scale.bottom) * yScale; };

    // The grid, with its labels.
    const double valueStep = NiceStep(scale.top - scale.bottom, std::max(2, box.height() / 40));
    // Starts at the first multiple of the step inside the scale: for 630..710 with a step of 20
    // the lines stand at 640, 660, 680 and 700.
    for (double v = std::ceil(scale.bottom / valueStep) * valueStep; v <= scale.top;
         v += valueStep) {
      painter.setPen(grid);
      painter.drawLine(QPointF(box.left() + 1, y(v)), QPointF(box.right() - 1, y(v)));
      painter.setPen(Qt::black);
      painter.drawText(
          QRectF(area.left(), y(v) - metrics.height() / 2.0, kLeft - 4, metrics.height()),
          Qt::AlignRight | Qt::AlignVCenter, QString::number(v, 'g', 12));
    }
    for (const TimeTick& tick : ticks) {
      painter.setPen(grid);
      painter.drawLine(QPointF(x(tick.time), box.top() + 1),
                       QPointF(x(tick.time), box.bottom() - 1));
    }

    painter.save();
    // Keeps bands and curves inside the frame; the restore below lifts the clip before the title
    // and the next pane are drawn.
    painter.setClipRect(box.adjusted(1, 1, -1, -1));
    // All bands of the pane go first, so no band covers another series' curve.
    for (const std::size_t s : pane.series) {
      const QColor fill = BandColour(s);
      for (const LimitBand& band : legend.Of(s).bands) {
        painter.fillRect(
            QRectF(QPointF(box.left() + 1, y(band.high)), QPointF(box.right(), y(band.low) + 1)),
            fill);
      }
    }
    // Each column: from the last value of the one before to its first, down
    // and up its range, on to its last; so a pixel that stands for an hour
    // still shows the lowest and highest reading of that hour.
    QPolygonF line;
    // A column adds at most four points: first, lowest, highest and last.
    line.reserve(4 * static_cast<qsizetype>(columns));
    for (const std::size_t s : pane.series) {
      if (!curves[s].range) continue;
      line.clear();
      int used = 0;
      for (int i = 0; i < columns; ++i) {
        const ColumnSummary& c = curves[s].columns[static_cast<std::size_t>(i)];
        // An empty column adds no point, so the line runs straight across the gap to the next
        // reading.
        if (!c.any) continue;
        ++used;
        const double cx = plot.left() + i + 0.5;
        const auto v = [](std::int64_t n) { return static_cast<double>(n); };
        line << QPointF(cx, y(v(c.first)));
        // With a single value in the column, first and last already cover it.
        if (c.min != c.max) line << QPointF(cx, y(v(c.min))) << QPointF(cx, y(v(c.max)));
        line << QPointF(cx, y(v(c.last)));
      }
      painter.setPen(QPen(SeriesColour(s), 1));
      painter.drawPolyline(line);
      // A line through one column is a dot no eye finds.
      if (used == 1) {
        painter.setBrush(SeriesColour(s));
        painter.drawEllipse(line.front(), 3, 3);
        painter.setBrush(Qt::NoBrush);
      }
    }
    painter.restore();

    const QString title = ToQt(PaneTitle(pane, legend));
    painter.setPen(Qt::black);
    painter.drawText(box.adjusted(6, 2, -6, -2), Qt::AlignLeft | Qt::AlignTop,
                     metrics.elidedText(title, Qt::ElideRight, box.width() - 12));
  }

  painter.setPen(Qt::black);
  // Written once for all panes, as they share the time axis; each label is centred on its tick in
  // a box 150 pixels wide.
  for (const TimeTick& tick : ticks) {
    painter.drawText(QRectF(x(tick.time) - 75, plot.bottom() + 2, 150, kBottom - 2),
                     Qt::AlignCenter, ToQt(tick.label));
  }
  return buckets;
}

}  // namespace zmt
