#pragma once
// The real console (window, Qt port, Form1) with its executable path, and so
// its settings file, in a temporary folder.
#include <QTest>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "support/controls.h"
#include "support/temp_dir.h"
#include "zmtteszt_app.h"

namespace zmt::test_support {

// Starts the console as the program does (recordPath as --record gives it)
// and waits until its window shows.
inline std::unique_ptr<ConsoleApp> StartConsole(
    const TempDir& dir, const std::optional<std::string>& recordPath = std::nullopt) {
  auto app = std::make_unique<ConsoleApp>(dir.Path("zmtteszt"), recordPath);
  app->Window().ShowCentred();
  if (!QTest::qWaitForWindowExposed(&app->Window())) qFatal("the console window did not show");
  return app;
}

// A console started in a folder of its own. Start() is the usual way; a test
// that lays odd files first, or starts again over what a close left, takes
// the folder with NewFolder() and starts with StartInFolder().
struct StartedConsole {
  std::unique_ptr<TempDir> dir;
  std::unique_ptr<ConsoleApp> app;

  // A fresh folder with the given settings file, or with none at all.
  void Start(const std::optional<std::string>& ini = std::nullopt) {
    NewFolder();
    if (ini) dir->Write("zmtteszt.ini", *ini);
    StartInFolder();
  }
  // Ends any console and makes an empty folder for the next one.
  void NewFolder() {
    app.reset();
    dir = std::make_unique<TempDir>();
  }
  // Ends any console and starts one in the folder as it is now.
  void StartInFolder(const std::optional<std::string>& recordPath = std::nullopt) {
    app.reset();
    if (!dir) qFatal("no folder to start the console in");
    app = StartConsole(*dir, recordPath);
  }
  void Stop() {
    app.reset();
    dir.reset();
  }
  QWidget& w() { return app->Window(); }
  void Click(const char* name) { test_support::Click(w(), name); }
};

}  // namespace zmt::test_support
