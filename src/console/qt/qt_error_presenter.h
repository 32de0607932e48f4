#pragma once
#include <QPointer>
#include <QWidget>

#include "console/error_reporter.h"
#include "console/scheduler.h"

namespace zmt {

// Posts work to the Qt event loop of the GUI thread. Work still waiting
// when the scheduler goes away is dropped with it, never run on the remains
// of the objects it refers to.
class QtScheduler : public Scheduler {
 public:
  void Post(std::function<void()> work) override;

 private:
  QObject context_;
};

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
