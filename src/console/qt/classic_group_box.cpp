#include "console/qt/classic_group_box.h"

#include <QPainter>
#include <QStyle>

namespace zmt {

namespace {

constexpr int kCaptionLeft = 8;
constexpr int kCaptionGap = 2;

// Lines as filled one-unit rectangles rather than pen strokes, so they stay
// whole pixels at every scale factor.
void FrameRect(QPainter& painter, const QRect& r, const QColor& colour) {
  painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
  painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
  painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), colour);
  painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), colour);
}

}  // namespace

void ClassicGroupBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QFontMetrics metrics(font());
  const int top = metrics.height() / 2 - 1;

  QRect caption;
  if (!title().isEmpty()) {
    caption = QRect(kCaptionLeft, 0, metrics.horizontalAdvance(title()), metrics.height());
    QRegion outside(rect());
    outside -= caption.adjusted(-kCaptionGap, 0, kCaptionGap, 0);
    painter.setClipRegion(outside);
  }
  // Etched: a light frame one unit down and right of a dark one.
  const QRect frame(0, top, width() - 1, height() - top - 1);
  FrameRect(painter, frame.translated(1, 1), palette().color(QPalette::Light));
  FrameRect(painter, frame, palette().color(QPalette::Dark));
  painter.setClipping(false);

  if (!caption.isNull()) {
    style()->drawItemText(&painter, caption, Qt::AlignLeft | Qt::AlignTop, palette(), isEnabled(),
                          title(), QPalette::WindowText);
  }
}

}  // namespace zmt
