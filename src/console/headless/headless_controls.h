#pragma once
// The control operations in memory. Operator actions (Click, Pick, typing)
// are methods a test calls; they run handlers through the guard, as the
// toolkit would.
#include <optional>
#include <string>
#include <vector>

#include "core/controls.h"
#include "console/handler_guard.h"
#include "console/headless/headless_loop.h"

namespace zmt::headless {

class EnabledState {
 protected:
  bool enabled_ = true;
};

class HCheckBox : public CheckBox, private EnabledState {
 public:
  explicit HCheckBox(HandlerGuard& guard) : guard_(guard) {}
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  bool Enabled() const override { return enabled_; }
  bool Checked() const override { return checked_; }
  void SetChecked(bool checked) override;
  int Tag() const override { return tag_; }
  void SetTag(int tag) override { tag_ = tag; }
  void SetOnClick(Handler handler) override { onClick_ = std::move(handler); }
  // The operator's click: ignored while disabled.
  void Click();

 private:
  HandlerGuard& guard_;
  bool checked_ = false;
  int tag_ = 0;
  Handler onClick_;
};

class HComboBox : public ComboBox, private EnabledState {
 public:
  HComboBox(HandlerGuard& guard, ComboStyle style) : guard_(guard), style_(style) {}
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
  HandlerGuard& guard_;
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
  explicit HButton(HandlerGuard& guard) : guard_(guard) {}
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  bool Enabled() const override { return enabled_; }
  void SetOnClick(Handler handler) override { onClick_ = std::move(handler); }
  void Click();

 private:
  HandlerGuard& guard_;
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

class HMemo : public Memo {
 public:
  std::vector<std::string> Lines() const override { return lines_; }
  void Clear() override { lines_.clear(); }
  void AppendLine(const std::string& line) override { lines_.push_back(line); }

 private:
  std::vector<std::string> lines_{"mmRecieve"};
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

// Records every box; while "open" it runs the test's hook, standing in for
// the nested event loop of a modal box.
class HMessageBox : public MessageBox {
 public:
  struct Shown {
    MessageKind kind;
    std::string text;
  };
  void Show(MessageKind kind, const std::string& text) override;
  std::vector<Shown> shown;
  std::function<void(const Shown&)> whileOpen;
};

class HWindow : public Window {
 public:
  explicit HWindow(HandlerGuard& guard) : guard_(guard) {}
  void Close() override;
  void SetOnClose(Handler handler) override { onClose_ = std::move(handler); }
  bool Closed() const { return closed_; }

 private:
  HandlerGuard& guard_;
  Handler onClose_;
  bool closed_ = false;
};

class HErrorPresenter : public ErrorPresenter {
 public:
  Choice Present(const std::string& text) override;
  void Quit() override { quit = true; }
  std::vector<std::string> presented;
  Choice answer = Choice::Continue;
  std::function<void()> whileOpen;
  bool quit = false;
};

}  // namespace zmt::headless
