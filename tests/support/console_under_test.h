#pragma once
// The real console (window, Qt port, Form1) with its executable path, and so
// its settings file, in a temporary folder.
#include <QTest>
#include <QWidget>
#include <memory>

#include "support/temp_dir.h"
#include "zmtteszt_app.h"

namespace zmt::test_support {

// Starts the console as the program does and waits until its window shows.
inline std::unique_ptr<ConsoleApp> StartConsole(const TempDir& dir) {
  auto app = std::make_unique<ConsoleApp>(dir.Path("zmtteszt"));
  app->Window().ShowCentred();
  if (!QTest::qWaitForWindowExposed(&app->Window())) qFatal("the console window did not show");
  return app;
}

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

// A console started afresh in its own folder, with the given settings file.
struct StartedConsole {
  std::unique_ptr<TempDir> dir;
  std::unique_ptr<ConsoleApp> app;

  void Start(const std::string& ini) {
    app.reset();
    dir = std::make_unique<TempDir>();
    dir->Write("zmtteszt.ini", ini);
    app = StartConsole(*dir);
  }
  void Stop() {
    app.reset();
    dir.reset();
  }
  QWidget& w() { return app->Window(); }
  void Click(const char* name) { test_support::Click(w(), name); }
};

}  // namespace zmt::test_support
