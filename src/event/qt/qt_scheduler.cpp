#include "event/qt/qt_scheduler.h"

#include <QTimer>
#include <algorithm>
#include <limits>

namespace zmt {

void QtScheduler::Post(std::function<void()> work) {
  QMetaObject::invokeMethod(&context_, std::move(work), Qt::QueuedConnection);
}

void QtScheduler::PostAfter(std::int64_t ms, std::function<void()> work) {
  const auto clamped = std::clamp<std::int64_t>(ms, 0, std::numeric_limits<int>::max());
  QTimer::singleShot(static_cast<int>(clamped), &context_, std::move(work));
}

}  // namespace zmt
