#pragma once
// Waits for a condition while an event loop runs at full speed. QTest's
// qWaitFor sleeps 10 ms between rounds of events, and the port offers a
// large backlog one piece per round, so a wait for megabytes there measures
// the sleeps rather than the console.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace zmt::test_support {

inline bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
  QEventLoop loop;
  QElapsedTimer clock;
  clock.start();
  QTimer check;
  check.setInterval(1);
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done() || clock.elapsed() > timeoutMs) loop.quit();
  });
  check.start();
  if (!done()) loop.exec();
  return done();
}

// Runs the loop until a marker armed now, due in `ms`, has fired. Qt fires
// timers in the order they fall due, so every timer due before the marker
// has fired first, however late a loaded machine runs them: what such a
// timer must not do would have been done by then. A fixed sleep proves that
// only while the machine keeps time.
inline bool RunPastDue(int ms) {
  bool fired = false;
  QTimer::singleShot(ms, Qt::PreciseTimer, [&] { fired = true; });
  return RunUntil([&] { return fired; }, ms + 60000);
}

// The same past `turns` repetitions of `intervalMs`: a repetition that had
// not stopped has fired meanwhile.
inline bool RunPastRepetition(int intervalMs, int turns = 3) {
  return RunPastDue(intervalMs * turns);
}

// Runs the loop until a call queued now has run; says whether a modal window
// (a box) was open then. What the events handled so far queued runs before
// it, an error report among them (the reporter queues its box), and a box
// that opens runs the call in its own loop: a box that must not come would
// have come by then.
inline bool ModalOpenAfterQueued() {
  bool ran = false;
  bool open = false;
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        ran = true;
        open = QApplication::activeModalWidget() != nullptr;
      },
      Qt::QueuedConnection);
  RunUntil([&] { return ran; }, 60000);
  return open || QApplication::activeModalWidget() != nullptr;
}

}  // namespace zmt::test_support
