#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>

#include "event/error_reporter.h"

namespace zmt {

// The error report box: the message, and the choice to go on or to end the
// program (the way out when the settings file cannot be written).
class QtErrorPresenter : public ErrorPresenter {
 public:
  void SetParent(QWidget* parent) { parent_ = parent; }
  // Runs before each report box opens, as QtMessageBox::SetBeforeShow.
  void SetBeforePresent(std::function<void()> hook) { beforePresent_ = std::move(hook); }
  Choice Present(const std::string& text) override;
  void Quit() override;

 private:
  QPointer<QWidget> parent_;
  std::function<void()> beforePresent_;
};

}  // namespace zmt
