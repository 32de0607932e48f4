#pragma once
// A square status indicator: a fill colour inside a one-pixel black outline.
#include <QWidget>

#include "core/colours.h"

namespace zmt {

class IndicatorShape : public QWidget {
 public:
  explicit IndicatorShape(QWidget* parent);
  Colour Fill() const { return fill_; }
  void SetFill(Colour colour);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Colour fill_{255, 255, 255};
};

}  // namespace zmt
