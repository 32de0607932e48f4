/*
 * Paints the indicator and rebuilds its spoken name whenever the fill or the texts change.
 */
#include "console/qt/indicator_shape.h"

#include <QPainter>

namespace zmt {

IndicatorShape::IndicatorShape(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void IndicatorShape::SetFill(Colour colour) {
  fill_ = colour;
  UpdateName();
  update();
}

void IndicatorShape::SetMeaning(const QString& subject, const QString& onText,
                                const QString& offText) {
  subject_ = subject;
  onText_ = onText;
  offText_ = offText;
  UpdateName();
}

void IndicatorShape::UpdateName() {
  if (subject_.isEmpty()) return;
  // Any fill other than kIndicatorOn reads as the off text.
  setAccessibleName(subject_ + QStringLiteral(": ") + (fill_ == kIndicatorOn ? onText_ : offText_));
}

void IndicatorShape::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(fill_.r, fill_.g, fill_.b));
  painter.setPen(Qt::black);
  // The outline covers one pixel more than the given size, so a 17-pixel square is drawn as 16.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace zmt
