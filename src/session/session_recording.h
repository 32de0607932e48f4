#pragma once
// Everything a recorded session adds to the console, in one piece: the
// record file and its writer, the observers, and the decorators the window
// hands to TForm1 in place of its own controls and port. A console that
// keeps no record builds none of it.
#include <memory>
#include <optional>
#include <string>

#include "event/handler_guard.h"
#include "event/scheduler.h"
#include "session/observed_controls.h"
#include "session/observed_port.h"
#include "session/session_recorder.h"

namespace zmt {

class SessionRecording {
 public:
  // Opens the file for appending at once (the error report needs its
  // decorator before the window stands); a failure to open is told once
  // attached.
  SessionRecording(const std::string& path, ErrorPresenter& presenter,
                   SessionRecorder::Clock clock = {});
  ~SessionRecording() { Detach(); }
  SessionRecording(const SessionRecording&) = delete;
  SessionRecording& operator=(const SessionRecording&) = delete;

  ErrorPresenter& Presenter() { return presenter_; }
  SessionObservers& Observers() { return observers_; }

  // Wraps the window's controls and port. Failures of the record are told
  // through `warnings` (the window's own box), from the event loop, once;
  // the console goes on without a record. Later calls change nothing.
  void Attach(const FormControls& controls, Port& port, Scheduler& scheduler, HandlerGuard& guard,
              ObservedPort::AccessCodeSource accessCode, ObservedPort::SerialPath serialPath);
  FormControls Controls();
  // Each answer as a number, from the decoder (TForm1::SetOnReading).
  void TellReading(const Reading& reading);
  Port& ObservedPortInUse() { return *port_; }
  // Ends the port's decorator: the lines still waiting are recorded and the
  // port gets its handlers back. Its owner calls this once whatever holds
  // the decorator (Form1) is gone, and while the port still stands. The
  // controls' decorators set no handler and call nothing when they go: they
  // stay, since the window and the graph hold the box, and so do the record
  // and its presenter, until the recording goes. A failure of the record
  // from then on is not told: the loop and the window it would be told
  // through may be gone before it.
  void Detach();

 private:
  void Warn(const Failure& why);
  // Tries the lines waiting for the record's reader again a little later.
  void FlushLater();

  SessionObservers observers_;
  ObservedErrorPresenter presenter_;
  // Until Attach a failure waits here.
  std::optional<Failure> untold_;
  Scheduler* scheduler_ = nullptr;
  HandlerGuard* guard_ = nullptr;
  MessageBox* warnings_ = nullptr;
  bool flushPosted_ = false;
  // Work posted to the loop runs only while this is alive.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  SessionRecordFile file_;
  SessionRecorder recorder_;
  std::unique_ptr<ObservedControls> controls_;
  std::unique_ptr<ObservedPort> port_;
};

}  // namespace zmt
