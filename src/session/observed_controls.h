#pragma once
// The controls a session watches, over the window's own: the answer field,
// the log, the message box, and the error report's choice. Each does what
// the control beneath does, then tells the observers.
#include "core/form_controls.h"
#include "event/error_reporter.h"
#include "session/session_observer.h"

namespace zmt {

class ObservedEdit : public Edit {
 public:
  ObservedEdit(Edit& inner, const SessionObservers& observers)
      : inner_(inner), observers_(observers) {}
  void SetEnabled(bool enabled) override { inner_.SetEnabled(enabled); }
  bool Enabled() const override { return inner_.Enabled(); }
  std::string Text() const override { return inner_.Text(); }
  void SetText(const std::string& text) override;

 private:
  Edit& inner_;
  const SessionObservers& observers_;
};

class ObservedMemo : public Memo {
 public:
  ObservedMemo(Memo& inner, const SessionObservers& observers)
      : inner_(inner), observers_(observers) {}
  std::vector<std::string> Lines() const override { return inner_.Lines(); }
  void Clear() override { inner_.Clear(); }
  void AppendLine(const std::string& line) override;

 private:
  Memo& inner_;
  const SessionObservers& observers_;
};

class ObservedMessageBox : public MessageBox {
 public:
  ObservedMessageBox(MessageBox& inner, const SessionObservers& observers)
      : inner_(inner), observers_(observers) {}
  void Show(MessageKind kind, const std::string& text) override;

 private:
  MessageBox& inner_;
  const SessionObservers& observers_;
};

class ObservedErrorPresenter : public ErrorPresenter {
 public:
  ObservedErrorPresenter(ErrorPresenter& inner, const SessionObservers& observers)
      : inner_(inner), observers_(observers) {}
  Choice Present(const std::string& text) override;
  void Quit() override { inner_.Quit(); }

 private:
  ErrorPresenter& inner_;
  const SessionObservers& observers_;
};

// The answer field, the log and the box watched; every other control as it is.
struct ObservedControls {
  ObservedControls(const FormControls& c, const SessionObservers& observers)
      : edtRecieve(c.edtRecieve, observers),
        mmRecieve(c.mmRecieve, observers),
        box(c.box, observers),
        base(c) {}
  FormControls Controls();

  ObservedEdit edtRecieve;
  ObservedMemo mmRecieve;
  ObservedMessageBox box;

 private:
  FormControls base;
};

}  // namespace zmt
