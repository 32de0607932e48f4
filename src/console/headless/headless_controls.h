#pragma once
// The control operations in memory. Operator actions (Click, Pick, typing)
// are methods a test calls; they run handlers through the guard, as the
// toolkit would.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/log_limit.h"
#include "core/controls.h"
#include "event/handler_guard.h"
#include "event/headless/headless_loop.h"

namespace zmt::headless {

class EnabledState {
 protected:
  bool enabled_ = true;
};

// What every control an operator can use needs: the guard its handlers run
// through, and the loop, which says whether a modal box blocks the window.
struct OperatorInput {
  HeadlessLoop& loop;
  HandlerGuard& guard;
  // The operator can use the main window: no modal box is open.
  bool Allowed() const { return !loop.Modal(); }
};

class HCheckBox : public CheckBox, private EnabledState {
 public:
  explicit HCheckBox(OperatorInput input) : input_(input) {}
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  bool Enabled() const override { return enabled_; }
  bool Checked() const override { return checked_; }
  void SetChecked(bool checked) override;
  int Tag() const override { return tag_; }
  void SetTag(int tag) override { tag_ = tag; }
  void SetOnClick(Handler handler) override { onClick_ = std::move(handler); }
  // The operator's click: ignored while disabled or behind a modal box.
  void Click();

 private:
  OperatorInput input_;
  bool checked_ = false;
  int tag_ = 0;
  Handler onClick_;
};

class HComboBox : public ComboBox, private EnabledState {
 public:
  HComboBox(OperatorInput input, ComboStyle style) : input_(input), style_(style) {}
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  bool Enabled() const override { return enabled_; }
  void AddItem(const std::string& text) override { items_.push_back(text); }
  void SetItems(const std::vector<std::string>& items) override;
  std::vector<std::string> Items() const override { return items_; }
  void Clear() override;
  int ItemIndex() const override { return index_; }
  void SetItemIndex(int index) override;
  std::string Text() const override { return text_; }
  void SetText(const std::string& text) override;
  int IndexOf(const std::string& text) const override;
  ComboStyle Style() const override { return style_; }
  void SetStyle(ComboStyle style) override { style_ = style; }
  void SetOnChange(Handler handler) override { onChange_ = std::move(handler); }
  // The operator picks an item from the list.
  void Pick(int index);
  // The operator types into an editable box (replacing its text).
  void Type(const std::string& text);

 private:
  OperatorInput input_;
  ComboStyle style_;
  std::vector<std::string> items_;
  int index_ = -1;
  std::string text_;
  Handler onChange_;
};

class HEdit : public Edit, private EnabledState {
 public:
  explicit HEdit(std::string text = {}) : text_(std::move(text)) {}
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  bool Enabled() const override { return enabled_; }
  std::string Text() const override { return text_; }
  void SetText(const std::string& text) override { text_ = text; }

 private:
  std::string text_;
};

class HLabel : public Label {
 public:
  explicit HLabel(std::string caption = {}) : caption_(std::move(caption)) {}
  std::string Caption() const override { return caption_; }
  void SetCaption(const std::string& caption) override { caption_ = caption; }

 private:
  std::string caption_;
};

class HShape : public Shape {
 public:
  Colour BrushColour() const override { return colour_; }
  void SetBrushColour(Colour colour) override { colour_ = colour; }

 private:
  Colour colour_{255, 255, 255};
};

class HButton : public Button, private EnabledState {
 public:
  explicit HButton(OperatorInput input) : input_(input) {}
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  bool Enabled() const override { return enabled_; }
  void SetOnClick(Handler handler) override { onClick_ = std::move(handler); }
  void Click();

 private:
  OperatorInput input_;
  Handler onClick_;
};

class HProgressBar : public ProgressBar {
 public:
  bool Visible() const override { return visible_; }
  void SetVisible(bool visible) override { visible_ = visible; }
  int Position() const override { return position_; }
  void SetPosition(int position) override { position_ = position; }
  int Max() const override { return max_; }
  void SetMax(int max) override { max_ = max; }

 private:
  bool visible_ = true;
  int position_ = 0;
  int max_ = 100;
};

// Lines kept end to end in one text, so a long run costs its text and an
// offset per line, as the window's log does.
class HMemo : public Memo {
 public:
  explicit HMemo(const std::string& firstLine, LogLimit limit = {}) : limit_(limit) {
    AppendLine(firstLine);
  }
  std::vector<std::string> Lines() const override;
  std::size_t LineCount() const { return ends_.size(); }
  void Clear() override;
  void AppendLine(const std::string& line) override;

 private:
  void DropOldest();

  LogLimit limit_;
  bool trimmed_ = false;  // the first line is the notice
  std::string text_;      // characters: its bytes, here
  std::vector<std::size_t> ends_;
};

class HTimer : public Timer {
 public:
  HTimer(HeadlessLoop& loop, HandlerGuard& guard, int interval);
  bool Enabled() const override { return loop_.TimerRunning(id_); }
  void SetEnabled(bool enabled) override;
  int Interval() const override { return interval_; }
  void SetOnTimer(Handler handler) override { onTimer_ = std::move(handler); }

 private:
  HeadlessLoop& loop_;
  int interval_;
  Handler onTimer_;
  HeadlessLoop::TimerId id_;
};

// A modal box on the virtual clock. Every box is recorded; while it is open
// the operator cannot use the window, and what the test chose runs in its
// place of the operator's reading time: by the box's text (WhenShown), else
// the whileOpen hook, else the clock runs for stayOpenMs (0: whatever is due
// now runs, then the box closes). An action may show another box.
class HMessageBox : public MessageBox {
 public:
  struct Shown {
    MessageKind kind;
    std::string text;
  };
  explicit HMessageBox(HeadlessLoop& loop) : loop_(loop) {}
  void Show(MessageKind kind, const std::string& text) override;

  void WhenShown(const std::string& text, std::function<void()> action) {
    byText_[text] = std::move(action);
  }
  // An action for WhenShown: the box stays open for `ms` of virtual time.
  std::function<void()> OpenFor(std::int64_t ms) {
    return [this, ms] { loop_.Advance(ms); };
  }
  std::vector<Shown> shown;
  std::function<void(const Shown&)> whileOpen;
  std::int64_t stayOpenMs = 0;
  int open = 0;  // boxes open now (one inside another's wait counts twice)

 private:
  HeadlessLoop& loop_;
  std::map<std::string, std::function<void()>> byText_;
};

class HWindow : public Window {
 public:
  explicit HWindow(OperatorInput input) : input_(input) {}
  void Close() override;
  void SetOnClose(Handler handler) override { onClose_ = std::move(handler); }
  bool Closed() const { return closed_; }

 private:
  OperatorInput input_;
  Handler onClose_;
  bool closed_ = false;
};

// The unhandled-error box: modal, like the others, when given the loop.
class HErrorPresenter : public ErrorPresenter {
 public:
  explicit HErrorPresenter(HeadlessLoop* loop = nullptr) : loop_(loop) {}
  Choice Present(const std::string& text) override;
  void Quit() override { quit = true; }
  std::vector<std::string> presented;
  Choice answer = Choice::Continue;
  std::function<void()> whileOpen;
  bool quit = false;

 private:
  HeadlessLoop* loop_;
};

}  // namespace zmt::headless
