#pragma once
// A window's controls by their names, and the operator's click on one.
#include <QPoint>
#include <QString>
#include <QTest>
#include <QWidget>

namespace zmt::test_support {

template <typename T>
T* Find(QWidget& window, const char* name) {
  T* widget = window.findChild<T*>(QString::fromLatin1(name));
  if (!widget) qFatal("no control named %s", name);
  return widget;
}

// The operator's left click near a control's top left corner (on a check
// box, its box).
inline void Click(QWidget& window, const char* name) {
  QTest::mouseClick(Find<QWidget>(window, name), Qt::LeftButton, {}, QPoint(6, 8));
}

}  // namespace zmt::test_support
