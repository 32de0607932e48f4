#pragma once
// A group box drawn the way the window was designed: the caption sits at the
// top left and the etched frame line runs through the middle of it, broken
// where the caption stands. Qt's styles put the frame below the caption,
// which on this layout runs the line through the controls placed at the top
// of a group (the service-mode box and its indicator).
#include <QGroupBox>

namespace zmt {

class ClassicGroupBox : public QGroupBox {
 public:
  explicit ClassicGroupBox(QWidget* parent) : QGroupBox(parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace zmt
