#include "console/qt/indicator_shape.h"

#include <QPainter>

namespace zmt {

IndicatorShape::IndicatorShape(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void IndicatorShape::SetFill(Colour colour) {
  fill_ = colour;
  update();
}

void IndicatorShape::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(fill_.r, fill_.g, fill_.b));
  painter.setPen(Qt::black);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace zmt
