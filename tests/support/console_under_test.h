#pragma once
// The real console (window, Qt port, Form1) with its executable path, and so
// its settings file, in a temporary folder.
#include <QWidget>
#include <memory>

#include "support/temp_dir.h"
#include "zmtteszt_app.h"

namespace zmt::testing {

template <typename T>
T* Find(QWidget& window, const char* name) {
  T* widget = window.findChild<T*>(QString::fromLatin1(name));
  if (!widget) qFatal("no control named %s", name);
  return widget;
}

}  // namespace zmt::testing
