#pragma once
// The drawing surface of the graph window and the operator's hold on time:
// the wheel zooms the time axis about the pointer, a drag pans it, and
// either stops the view following the newest reading until following is
// turned on again. The keys do the same for those without a mouse.
#include <QWidget>
#include <functional>
#include <vector>

#include "graph/qt/graph_painter.h"
#include "graph/series_legend.h"
#include "graph/series_store.h"

namespace zmt {

class GraphCanvas : public QWidget {
 public:
  static constexpr std::int64_t kDefaultSpan = 60'000;
  static constexpr std::int64_t kMinSpan = 1'000;
  static constexpr std::int64_t kMaxSpan = 31LL * 86'400'000;

  GraphCanvas(const SeriesStore& store, const SeriesLegend& legend, const std::vector<bool>& shown,
              std::int64_t originEpochMs, QWidget* parent);

  // The time shown now: while following, the newest reading stands near the
  // right edge.
  GraphView View() const;
  bool Following() const { return following_; }
  void SetFollowing(bool following);
  // Called when the operator's zoom or pan ends the following.
  void SetOnFollowingLost(std::function<void()> handler) { onFollowingLost_ = std::move(handler); }

  // Zooms by `factor` (below 1 shows less time) about the time at pixel x.
  void Zoom(double factor, int x);
  void Pan(int pixels);

  // Draws the current view into `image`-sized area of any painter.
  std::size_t Paint(QPainter& painter, const QRect& area) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Hold();  // the view stays where the operator put it

  const SeriesStore& store_;
  const SeriesLegend& legend_;
  const std::vector<bool>& shown_;
  std::int64_t originEpochMs_;
  bool following_ = true;
  std::int64_t span_ = kDefaultSpan;
  GraphView held_;
  bool dragging_ = false;
  int dragX_ = 0;
  double wheelRest_ = 0;
  std::function<void()> onFollowingLost_;
};

}  // namespace zmt
