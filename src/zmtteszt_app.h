#pragma once
// Everything the running console is made of, wired together: the error
// reporting, the window, the port component and Form1.
#include <memory>
#include <string>

#include "console/ini_document.h"
#include "console/qt/main_window.h"
#include "console/qt/qt_error_presenter.h"
#include "console/qt/qt_own_texts.h"
#include "event/error_reporter.h"
#include "event/handler_guard.h"
#include "event/qt/qt_scheduler.h"
#include "link/qt/qt_port.h"
#include "zmt_zered.h"

namespace zmt {

class ConsoleApp {
 public:
  // executablePath places the settings file (LocateSettings); runs FormCreate.
  explicit ConsoleApp(const std::string& executablePath);

  MainWindow& Window() { return window_; }
  QtPort& Port() { return port_; }
  TForm1& Form1() { return form1_; }
  ErrorReporter& Reporter() { return reporter_; }

 private:
  QtOwnTexts qtOwnTexts_;  // before any widget
  QtScheduler scheduler_;
  QtErrorPresenter presenter_;
  ErrorReporter reporter_{scheduler_, presenter_};
  HandlerGuard guard_{reporter_};
  MainWindow window_{guard_};
  std::unique_ptr<IniDocument> settings_;  // read once, then Form1's
  QtPort port_;
  TForm1 form1_;
};

}  // namespace zmt
