#pragma once
// Runs the window's close, the same one its close button runs, when a
// signal asks for it (console/end_signals.h): in the event loop, where
// saving the settings and showing a box are safe.
#include <QSocketNotifier>
#include <memory>

#include "core/controls.h"

namespace zmt {

class CloseOnSignal {
 public:
  // requestFd: end_signals::Install()'s pipe; -1 watches nothing.
  CloseOnSignal(Window& window, int requestFd);

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace zmt
