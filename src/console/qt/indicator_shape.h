#pragma once
// A square status indicator: a fill colour inside a one-pixel black outline.
// Its accessible name says the state in words ("Soros kapcsolat: nincs"), so
// a screen reader or a colour-blind operator is not left with red and green.
#include <QString>
#include <QWidget>

#include "core/colours.h"

namespace zmt {

class IndicatorShape : public QWidget {
 public:
  explicit IndicatorShape(QWidget* parent);
  Colour Fill() const { return fill_; }
  void SetFill(Colour colour);
  // What the indicator shows and its two states, as the operator reads them.
  void SetMeaning(const QString& subject, const QString& onText, const QString& offText);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void UpdateName();
  Colour fill_{255, 255, 255};
  QString subject_, onText_, offText_;
};

}  // namespace zmt
