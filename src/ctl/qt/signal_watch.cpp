/*
 * Brings process signals into the Qt event loop: the constructor watches the descriptor that
 * Install returns, and a negative one leaves the callback unused.
 */
#include "ctl/qt/signal_watch.h"

#include "console/end_signals.h"

namespace zmt::ctl {

SignalWatch::SignalWatch(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
  const int fd = end_signals::Install();
  if (fd < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    if (end_signals::TakeRequest() != 0 && onSignal_) onSignal_();
  });
}

}  // namespace zmt::ctl
