#pragma once
// Everything the running console is made of, wired together: the error
// reporting, the window, the port component and Form1, and the session
// record when one is kept.
#include <QPointer>
#include <memory>
#include <optional>
#include <string>

#include "console/qt/main_window.h"
#include "console/qt/qt_error_presenter.h"
#include "event/error_reporter.h"
#include "event/handler_guard.h"
#include "event/qt/qt_own_texts.h"
#include "event/qt/qt_scheduler.h"
#include "graph/poll_gate.h"
#include "graph/qt/graph_window.h"
#include "history/qt/history_window.h"
#include "link/qt/qt_port.h"
#include "link/serial_devices.h"
#include "session/session_recording.h"
#include "settings/ini_document.h"
#include "zmt_zered.h"

namespace zmt {

class ConsoleApp {
 public:
  // executablePath places the settings file (LocateSettings); recordPath is
  // --record's file, which wins over the settings file's [RECORD]. Runs
  // FormCreate.
  explicit ConsoleApp(const std::string& executablePath,
                      const std::optional<std::string>& recordPath = std::nullopt);
  // What it wires holds this object: it stays where it was made, and takes
  // its handlers back before its parts go. The parts that hold one another
  // are ended in the body, in a stated order (see there).
  ~ConsoleApp();
  ConsoleApp(const ConsoleApp&) = delete;
  ConsoleApp& operator=(const ConsoleApp&) = delete;
  ConsoleApp(ConsoleApp&&) = delete;
  ConsoleApp& operator=(ConsoleApp&&) = delete;

  MainWindow& Window() { return window_; }
  QtPort& Port() { return port_; }
  TForm1& Form1() { return *form1_; }
  ErrorReporter& Reporter() { return reporter_; }
  // Null until the first reading reaches the log or the log's menu opens it.
  GraphWindow* Graph() { return graph_; }
  // Null until the log's menu first opens it.
  HistoryWindow* History() { return history_; }
  // The identifier read from the device: the history window shows its runs
  // (at once when open, else when next opened).
  void SetHistoryIdentifier(const std::string& identifier);
  // Null when the console keeps no record.
  SessionRecording* Recording() { return recording_.get(); }

 private:
  // The settings file is read once, before anything is made, and what the
  // parts need of it is taken out then: each part's making reads its own
  // field, and Form1 keeps the file.
  struct StartUp {
    std::unique_ptr<IniDocument> settings;
    std::optional<std::string> recordPath;  // none when no record is kept
    SerialDevices devices;                  // the port's [PORTS]
  };
  static StartUp ReadStartUp(const std::string& executablePath,
                             const std::optional<std::string>& recordOption);
  explicit ConsoleApp(StartUp startUp);

  // Form1's controls and port: the window's own, or watched by the record.
  FormControls ControlsInUse();
  zmt::Port& PortInUse();
  void AttachRecording();
  // The graph window: made the first time the log's menu asks for it.
  void OpenGraph();
  void MakeGraph();
  void PressSendForGraph();
  void StopGraphPolling(const char* why);
  void OnReading(const Reading& reading);
  void OnLinkLost();
  // The port is closed while its link's box is still ticked: the link
  // ended by itself, and its loss may not be told yet.
  bool LinkEndedByItself();
  // The history window: made the first time the log's menu asks for it,
  // reading the file the settings name, as zmtctl does.
  void OpenHistory();

  QtOwnTexts qtOwnTexts_;  // before any widget
  QtScheduler scheduler_;
  QtErrorPresenter presenter_;
  std::unique_ptr<SessionRecording> recording_;
  ErrorReporter reporter_;
  HandlerGuard guard_{reporter_};
  MainWindow window_{guard_};
  QtPort port_;
  // Made after the window, the port and the record it is given; ended first,
  // in the destructor's body.
  std::optional<TForm1> form1_;
  QPointer<GraphWindow> graph_;  // the main window owns it
  PollGate pollGate_;

  QPointer<HistoryWindow> history_;  // the main window owns it
  std::string deviceIdentifier_;     // read from the device; empty until then
};

}  // namespace zmt
