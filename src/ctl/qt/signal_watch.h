#pragma once
// Hears SIGINT, SIGTERM and SIGHUP (console/end_signals.h) in the event loop
// and asks the run to end, so the devices leave service mode first; a
// second signal ends the program at once.
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace zmt::ctl {

class SignalWatch {
 public:
  explicit SignalWatch(std::function<void()> onSignal);

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
  std::function<void()> onSignal_;
};

}  // namespace zmt::ctl
