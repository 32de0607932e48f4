#include "session/session_recording.h"

namespace zmt {

SessionRecording::SessionRecording(const std::string& path, ErrorPresenter& presenter,
                                   SessionRecorder::Clock clock)
    : presenter_(presenter, observers_),
      file_(path, [this](const Failure& why) { Warn(why); }),
      recorder_(file_, std::move(clock)) {
  observers_.Add(recorder_);
  file_.SetOnWaiting([this] { FlushLater(); });
  untold_ = file_.OpenFailure();
}

void SessionRecording::Attach(const FormControls& controls, Port& port, Scheduler& scheduler,
                              HandlerGuard& guard, ObservedPort::AccessCodeSource accessCode,
                              ObservedPort::SerialPath serialPath) {
  if (port_) return;
  controls_ = std::make_unique<ObservedControls>(controls, observers_);
  port_ = std::make_unique<ObservedPort>(port, observers_, std::move(accessCode),
                                         std::move(serialPath));
  scheduler_ = &scheduler;
  guard_ = &guard;
  warnings_ = &controls.box;
  if (untold_) Warn(*untold_);
  if (file_.Waiting() > 0) FlushLater();
}

void SessionRecording::Detach() {
  port_.reset();
  scheduler_ = nullptr;
  guard_ = nullptr;
  warnings_ = nullptr;
}

void SessionRecording::FlushLater() {
  if (!scheduler_ || flushPosted_) return;
  flushPosted_ = true;
  // Often enough that a reader that keeps up sees each line within a
  // moment, seldom enough to cost nothing while it does not.
  constexpr std::int64_t kRetryMs = 20;
  scheduler_->PostAfter(kRetryMs, [this, alive = std::weak_ptr<int>(alive_)] {
    if (alive.expired()) return;
    flushPosted_ = false;
    if (file_.Flush()) FlushLater();
  });
}

FormControls SessionRecording::Controls() { return controls_->Controls(); }

void SessionRecording::TellReading(const Reading& reading) {
  observers_.Tell([&](SessionObserver& observer) { observer.OnReading(reading); });
}

void SessionRecording::Warn(const Failure& why) {
  if (!scheduler_) {
    untold_ = why;
    return;
  }
  untold_.reset();
  // Posted: the failure may come from inside any handler, even the port's
  // data handler, which must not wait on a box.
  const std::string text = DescribeRecordFailure(file_.Path(), why);
  scheduler_->Post([guard = guard_, box = warnings_, text] {
    guard->Run([&] { box->Show(MessageKind::Warning, text); });
  });
}

}  // namespace zmt
