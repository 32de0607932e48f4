/*
 * Passes each call to the wrapped control first and then tells the observers, so they hear of it
 * only once it has taken effect. If the control throws, nothing is told.
 */
#include "session/observed_controls.h"

#include "core/texts.h"
#include "record/record_texts.h"

namespace zmt {

void ObservedEdit::SetText(const std::string& text) {
  inner_.SetText(text);
  // Read back from the control, so observers get what the field holds, not what was asked for.
  const std::string shown = inner_.Text();
  observers_.Tell([&](SessionObserver& o) { o.OnAnswerShown(shown); });
}

void ObservedMemo::AppendLine(const std::string& line) {
  inner_.AppendLine(line);
  observers_.Tell([&](SessionObserver& o) { o.OnLogLine(line); });
}

void ObservedMessageBox::Show(MessageKind kind, const std::string& text) {
  inner_.Show(kind, text);
  observers_.Tell([&](SessionObserver& o) { o.OnBox(kind, text, record_texts::kBoxOk); });
}

ErrorPresenter::Choice ObservedErrorPresenter::Present(const std::string& text) {
  const Choice choice = inner_.Present(text);
  const char* button =
      choice == Choice::Continue ? texts::kErrorReportContinue : texts::kErrorReportQuit;
  observers_.Tell([&](SessionObserver& o) { o.OnErrorReport(text, button); });
  return choice;
}

FormControls ObservedControls::Controls() {
  const FormControls& c = base;
  // Filled by position, so the order must follow FormControls. The result refers to the three
  // wrappers held here and must not outlive this object.
  return FormControls{c.form,         c.chkCom,  c.shpCom,   c.chkTcp,     c.shpTCP,     c.cbCom,
                      c.edtTCP,       c.cbBaud,  c.edtPort,  c.chkService, c.shpService, c.pb1,
                      c.edtMachineID, c.lbCmd,   c.cbCmd,    c.btnSend,    c.lbparam,    c.cbParam,
                      edtRecieve,     mmRecieve, c.btnClose, c.tmr0,       c.tmr1,       box};
}

}  // namespace zmt
