#pragma once
// Waits for a condition while an event loop runs at full speed. QTest's
// qWaitFor sleeps 10 ms between rounds of events, and the port offers a
// large backlog one piece per round, so a wait for megabytes there measures
// the sleeps rather than the console.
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

}  // namespace zmt::test_support
