#include "graph/qt/graph_painter.h"

#include <QDateTime>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>

#include "console/qt/qt_text.h"
#include "core/texts.h"

namespace zmt {
namespace {

constexpr int kLeft = 64;
constexpr int kBottom = 20;
constexpr int kTop = 8;
constexpr int kRight = 12;

// Steps of the time axis a person reads at a glance.
constexpr std::array<std::int64_t, 20> kTimeSteps{
    100,       200,       500,       1'000,      2'000,      5'000,     10'000,
    15'000,    30'000,    60'000,    120'000,    300'000,    600'000,   900'000,
    1'800'000, 3'600'000, 7'200'000, 10'800'000, 21'600'000, 43'200'000};

double NiceStep(double range, int ticks) {
  const double raw = range / std::max(ticks, 1);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 5.0}) {
    if (m * power >= raw) return m * power;
  }
  return 10 * power;
}

}  // namespace

QColor SeriesColour(std::size_t series) {
  // Told apart on white and by most colour-blind eyes (Okabe and Ito).
  static const std::array<QColor, 8> kColours{
      QColor(0, 114, 178), QColor(213, 94, 0),   QColor(0, 158, 115), QColor(204, 121, 167),
      QColor(230, 159, 0), QColor(86, 180, 233), QColor(0, 0, 0),     QColor(240, 228, 66)};
  return kColours[series % kColours.size()];
}

const char* EmptyPlotNote(const SeriesStore& store, const std::vector<bool>& shown) {
  if (store.PointCount() == 0) return texts::kGraphNoReadings;
  for (std::size_t s = 0; s < store.SeriesCount(); ++s) {
    if (s >= shown.size() || shown[s]) return texts::kGraphNoneInView;
  }
  return texts::kGraphAllHidden;
}

QRect PlotArea(const QRect& area) { return area.adjusted(kLeft, kTop, -kRight, -kBottom); }

std::size_t PaintGraph(QPainter& painter, const QRect& area, const SeriesStore& store,
                       const std::vector<bool>& shown, GraphView view, std::int64_t originEpochMs) {
  painter.fillRect(area, Qt::white);
  const QRect plot = PlotArea(area);
  if (plot.width() < 2 || plot.height() < 2 || view.to <= view.from) return 0;
  const int columns = plot.width();

  std::size_t buckets = 0;
  std::vector<std::pair<std::size_t, std::vector<ColumnSummary>>> curves;
  std::int64_t low = 0, high = 0;
  bool any = false;
  for (std::size_t s = 0; s < store.SeriesCount(); ++s) {
    if (s < shown.size() && !shown[s]) continue;
    std::size_t visited = 0;
    auto summary = store.Columns(s, view.from, view.to, columns, &visited);
    buckets += visited;
    for (const ColumnSummary& c : summary) {
      if (!c.any) continue;
      low = any ? std::min(low, c.min) : c.min;
      high = any ? std::max(high, c.max) : c.max;
      any = true;
    }
    curves.emplace_back(s, std::move(summary));
  }

  painter.setPen(QColor(160, 160, 160));
  painter.drawRect(plot.adjusted(0, 0, -1, -1));
  const QFontMetrics metrics = painter.fontMetrics();
  if (!any) {
    painter.setPen(Qt::black);
    painter.drawText(plot, Qt::AlignCenter, ToQt(EmptyPlotNote(store, shown)));
    return buckets;
  }

  // Values: a little room above and below, and a flat line in the middle.
  double bottom = static_cast<double>(low), top = static_cast<double>(high);
  if (top - bottom < 1) {
    bottom -= 1;
    top += 1;
  }
  const double pad = (top - bottom) * 0.05;
  bottom -= pad;
  top += pad;
  const double yScale = (plot.height() - 1) / (top - bottom);
  const auto y = [&](std::int64_t v) {
    return plot.bottom() - (static_cast<double>(v) - bottom) * yScale;
  };

  // The grid, with its labels.
  const QColor grid(225, 225, 225);
  const double valueStep = NiceStep(top - bottom, std::max(2, plot.height() / 40));
  for (double v = std::ceil(bottom / valueStep) * valueStep; v <= top; v += valueStep) {
    const double py = plot.bottom() - (v - bottom) * yScale;
    painter.setPen(grid);
    painter.drawLine(QPointF(plot.left() + 1, py), QPointF(plot.right() - 1, py));
    painter.setPen(Qt::black);
    const QString text = QString::number(v, 'g', 12);
    painter.drawText(QRectF(area.left(), py - metrics.height() / 2.0, kLeft - 4, metrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, text);
  }
  const std::int64_t span = view.to - view.from;
  const int wanted = std::max(2, plot.width() / 110);
  std::int64_t timeStep = kTimeSteps.back();
  for (const std::int64_t step : kTimeSteps) {
    if (span / step <= wanted) {
      timeStep = step;
      break;
    }
  }
  while (span / timeStep > wanted) timeStep *= 2;  // views of days
  const QString format = QString::fromLatin1(
      span > 86'400'000 ? "MM-dd HH:mm" : (timeStep < 1000 ? "HH:mm:ss.zzz" : "HH:mm:ss"));
  // Ticks on round wall-clock times, as the operator's clock shows them.
  const std::int64_t offset =
      QDateTime::fromMSecsSinceEpoch(originEpochMs + view.from).offsetFromUtc() * 1000LL;
  const std::int64_t wallFrom = originEpochMs + view.from + offset;
  std::int64_t tick = (wallFrom / timeStep + (wallFrom % timeStep > 0)) * timeStep;
  for (; tick - offset - originEpochMs < view.to; tick += timeStep) {
    const std::int64_t t = tick - offset - originEpochMs;
    const double px =
        plot.left() + static_cast<double>(t - view.from) * columns / static_cast<double>(span);
    painter.setPen(grid);
    painter.drawLine(QPointF(px, plot.top() + 1), QPointF(px, plot.bottom() - 1));
    painter.setPen(Qt::black);
    const QString text = QDateTime::fromMSecsSinceEpoch(tick - offset).toString(format);
    painter.drawText(QRectF(px - 60, plot.bottom() + 2, 120, kBottom - 2), Qt::AlignCenter, text);
  }

  // Each column: from the last value of the one before to its first, down
  // and up its range, on to its last; so a pixel that stands for an hour
  // still shows the lowest and highest reading of that hour.
  painter.save();
  painter.setClipRect(plot.adjusted(1, 1, -1, -1));
  QPolygonF line;
  line.reserve(4 * static_cast<qsizetype>(columns));
  for (const auto& [series, summary] : curves) {
    line.clear();
    for (int i = 0; i < columns; ++i) {
      const ColumnSummary& c = summary[static_cast<std::size_t>(i)];
      if (!c.any) continue;
      const double x = plot.left() + i + 0.5;
      line << QPointF(x, y(c.first));
      if (c.min != c.max) line << QPointF(x, y(c.min)) << QPointF(x, y(c.max));
      line << QPointF(x, y(c.last));
    }
    painter.setPen(QPen(SeriesColour(series), 1));
    if (line.size() == 1) {
      painter.drawEllipse(line.front(), 2, 2);
    } else {
      painter.drawPolyline(line);
    }
  }
  painter.restore();
  return buckets;
}

}  // namespace zmt
