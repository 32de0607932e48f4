#pragma once
#include <QPointer>
#include <QWidget>

#include "event/error_reporter.h"

namespace zmt {

// The error report box: the message, and the choice to go on or to end the
// program (the way out when the settings file cannot be written).
class QtErrorPresenter : public ErrorPresenter {
 public:
  void SetParent(QWidget* parent) { parent_ = parent; }
  Choice Present(const std::string& text) override;
  void Quit() override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace zmt
