#pragma once
// The operations the console logic may perform on the window's controls.
// Toolkit-free: the Qt widgets and the headless controls both implement them.
//
// Contract kept by every implementation (Qt's, and the headless one on its
// virtual clock):
// - CheckBox::SetChecked runs the click handler inside the setter, only when
//   the state changes; an operator's click changes the state, then runs it.
//   A handler that sets its own box runs again at once, inside itself.
// - ComboBox's change handler runs only on an operator's pick.
// - Timer::SetEnabled(true) on a running timer leaves its count running; on
//   a stopped one it starts a full interval. Timers are precise.
// - Handlers started by the toolkit (operator, timer, port) run through the
//   HandlerGuard; handlers started by code run inside the calling handler, so
//   an error they raise reaches the caller.
// - MessageBox::Show is modal: until it returns, the operator cannot use the
//   window, but timers and the port's data go on being handled, and another
//   box may open inside the wait. State may have changed when it returns.
// - Order: events due at the same moment run in the order they were posted,
//   or for timers armed (a timer is re-armed as it fires, for one interval
//   from then). A timer whose handler is still running (it opened a box) is
//   not fired again; if it fell due meanwhile, it fires once after its
//   handler returned, and at its interval from then on.
// - The port's data handler is never re-entered: bytes that arrive while it
//   runs are offered after it returned (see link/receive_queue.h).
#include <functional>
#include <string>
#include <vector>

#include "core/colours.h"

namespace zmt {

using Handler = std::function<void()>;

class Control {
 public:
  virtual ~Control() = default;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool Enabled() const = 0;
};

class CheckBox : public Control {
 public:
  virtual bool Checked() const = 0;
  virtual void SetChecked(bool checked) = 0;
  virtual int Tag() const = 0;
  virtual void SetTag(int tag) = 0;
  virtual void SetOnClick(Handler handler) = 0;
};

enum class ComboStyle { DropDown, DropDownList };  // editable / fixed list

class ComboBox : public Control {
 public:
  virtual void AddItem(const std::string& text) = 0;
  virtual void SetItems(const std::vector<std::string>& items) = 0;
  virtual std::vector<std::string> Items() const = 0;
  virtual void Clear() = 0;  // no items, empty text
  // -1 when nothing is selected. Setting an index outside the list leaves
  // nothing selected and an empty text.
  virtual int ItemIndex() const = 0;
  virtual void SetItemIndex(int index) = 0;
  virtual std::string Text() const = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual int IndexOf(const std::string& text) const = 0;
  virtual ComboStyle Style() const = 0;
  virtual void SetStyle(ComboStyle style) = 0;  // keeps items and selection
  virtual void SetOnChange(Handler handler) = 0;
};

class Edit : public Control {
 public:
  virtual std::string Text() const = 0;
  virtual void SetText(const std::string& text) = 0;
};

class Label {
 public:
  virtual ~Label() = default;
  virtual std::string Caption() const = 0;
  virtual void SetCaption(const std::string& caption) = 0;
};

class Shape {
 public:
  virtual ~Shape() = default;
  virtual Colour BrushColour() const = 0;
  virtual void SetBrushColour(Colour colour) = 0;
};

class Button : public Control {
 public:
  virtual void SetOnClick(Handler handler) = 0;
};

class ProgressBar {
 public:
  virtual ~ProgressBar() = default;
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool visible) = 0;
  // A position above the maximum is kept and shows as a full bar.
  virtual int Position() const = 0;
  virtual void SetPosition(int position) = 0;
  virtual int Max() const = 0;
  virtual void SetMax(int max) = 0;
};

// The log. It keeps the newest lines within its limit (console/log_limit.h):
// past it the oldest go, and its first line then says so, once.
class Memo {
 public:
  virtual ~Memo() = default;
  virtual std::vector<std::string> Lines() const = 0;
  virtual void Clear() = 0;
  virtual void AppendLine(const std::string& line) = 0;
};

class Timer {
 public:
  virtual ~Timer() = default;
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual int Interval() const = 0;
  virtual void SetOnTimer(Handler handler) = 0;
};

enum class MessageKind { Warning, Error };

// A modal box with one "OK". While it is open, timers and port data go on
// being handled; Show returns when the operator has closed it.
class MessageBox {
 public:
  virtual ~MessageBox() = default;
  virtual void Show(MessageKind kind, const std::string& text) = 0;
};

// The main window: Close runs the close handler through the guard and
// completes the close only when the handler did not raise.
class Window {
 public:
  virtual ~Window() = default;
  virtual void Close() = 0;
  virtual void SetOnClose(Handler handler) = 0;
};

}  // namespace zmt
