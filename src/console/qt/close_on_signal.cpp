/*
 * Closes the window when the pipe turns readable and a signal request is pending; a negative
 * descriptor creates no notifier.
 */
#include "console/qt/close_on_signal.h"

#include "console/end_signals.h"

namespace zmt {

CloseOnSignal::CloseOnSignal(Window& window, int requestFd) {
  if (requestFd < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(requestFd, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [&window] {
    if (end_signals::TakeRequest() != 0) window.Close();
  });
}

}  // namespace zmt
