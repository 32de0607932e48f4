/*
 * Turns wheel, drag and key input into a time interval and paints the graph for it. While
 * following, View() derives the interval from the newest reading and span_; otherwise it returns
 * held_, which Zoom and Pan change. Both call Hold() first, so the interval on screen becomes the
 * starting point and the listener hears that following ended. The store, legend and shown flags
 * are held by reference and must outlive the widget.
 */
#include "graph/qt/graph_canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "console/qt/qt_text.h"
#include "core/texts.h"

namespace zmt {

GraphCanvas::GraphCanvas(const SeriesStore& store, const SeriesLegend& legend,
                         const std::vector<bool>& shown, std::int64_t originEpochMs,
                         QWidget* parent)
    : QWidget(parent),
      store_(store),
      legend_(legend),
      shown_(shown),
      originEpochMs_(originEpochMs) {
  setObjectName(QStringLiteral("graphCanvas"));
  setAccessibleName(ToQt(texts::kGraphCanvasName));
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(320, 200);
  // Every pixel is painted by us.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

GraphView GraphCanvas::View() const {
  if (!following_) return held_;
  // A twentieth of the view to the right of the newest reading, and to the
  // left of the first while they fill less than the view, so neither is
  // drawn on the frame.
  const std::int64_t to = std::max(store_.Newest() + span_ / 20, span_ * 19 / 20);
  // With a span of 60000 and the newest reading at 0 the view is -3000..57000; at 100000 it is
  // 43000..103000.
  return {to - span_, to};
}

void GraphCanvas::SetFollowing(bool following) {
  if (following == following_) return;
  // Taken before following_ changes, because View() would return the old held_ afterwards. Unlike
  // Hold(), this path does not call onFollowingLost_.
  if (!following) held_ = View();
  following_ = following;
  if (following) span_ = held_.to - held_.from;
  update();
}

void GraphCanvas::Hold() {
  if (!following_) return;
  held_ = View();
  following_ = false;
  if (onFollowingLost_) onFollowingLost_();
}

void GraphCanvas::Zoom(double factor, int x) {
  Hold();
  const QRect plot = PlotArea(rect());
  const std::int64_t span = held_.to - held_.from;
  const std::int64_t newSpan = std::clamp<std::int64_t>(
      static_cast<std::int64_t>(std::llround(static_cast<double>(span) * factor)), kMinSpan,
      kMaxSpan);
  const double at =
      std::clamp((x - plot.left()) / static_cast<double>(std::max(plot.width(), 1)), 0.0, 1.0);
  // The time under x keeps its place: a view of 0..60000 zoomed by 0.8 at its middle has pivot
  // 30000 and becomes 6000..54000.
  const std::int64_t pivot = held_.from + static_cast<std::int64_t>(at * static_cast<double>(span));
  held_.from = pivot - static_cast<std::int64_t>(at * static_cast<double>(newSpan));
  held_.to = held_.from + newSpan;
  // Kept so that following, once resumed, shows the same length of time.
  span_ = newSpan;
  update();
}

void GraphCanvas::Pan(int pixels) {
  Hold();
  const std::int64_t span = held_.to - held_.from;
  // Positive pixels move the view to earlier times, as if the paper were dragged right: 10 pixels
  // of a 600 pixel plot showing 60000 ms shift it by 1000 ms.
  const std::int64_t shift = span * pixels / std::max(PlotArea(rect()).width(), 1);
  held_.from -= shift;
  held_.to -= shift;
  update();
}

std::size_t GraphCanvas::Paint(QPainter& painter, const QRect& area) const {
  painter.setFont(font());
  return PaintGraph(painter, area, store_, legend_, shown_, View(), originEpochMs_);
}

void GraphCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter, rect());
}

void GraphCanvas::wheelEvent(QWheelEvent* event) {
  // Wheels with fine steps send fractions of a notch; they add up.
  wheelRest_ += event->angleDelta().y() / 120.0;
  // Zooms in quarter notches, truncated towards zero for both directions: a turn of 45 gives
  // 0.375, of which 0.25 is used and 0.125 waits in wheelRest_.
  const double notches = std::trunc(wheelRest_ * 4) / 4;
  if (notches == 0) return;
  wheelRest_ -= notches;
  // One notch forward shows 0.8 of the time, one back 1.25 times as much, the same steps as the
  // plus and minus keys.
  Zoom(std::pow(0.8, notches), static_cast<int>(event->position().x()));
  event->accept();
}

void GraphCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = true;
  dragX_ = static_cast<int>(event->position().x());
  setCursor(Qt::ClosedHandCursor);
}

void GraphCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  const int x = static_cast<int>(event->position().x());
  Pan(x - dragX_);
  // Moved along with the pointer, so each event pans only by the distance since the last one.
  dragX_ = x;
}

void GraphCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = false;
  unsetCursor();
}

void GraphCanvas::keyPressEvent(QKeyEvent* event) {
  const int middle = PlotArea(rect()).center().x();
  const int tenth = std::max(PlotArea(rect()).width() / 10, 1);
  switch (event->key()) {
    case Qt::Key_Plus:
      Zoom(0.8, middle);
      break;
    case Qt::Key_Minus:
      Zoom(1.25, middle);
      break;
    case Qt::Key_Left:
      Pan(tenth);
      break;
    case Qt::Key_Right:
      Pan(-tenth);
      break;
    default:
      QWidget::keyPressEvent(event);
  }
}

}  // namespace zmt
