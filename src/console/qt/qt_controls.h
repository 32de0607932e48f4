#pragma once
// The control operations on Qt widgets. Events the toolkit starts run the
// handler through the guard; when code changes a check box, the widget's
// signal is blocked and the handler runs directly, so that an error it
// raises reaches the handler that made the change and never crosses Qt.
#include <QTimer>

#include "console/log_batch.h"
#include "console/log_limit.h"
#include "core/controls.h"
#include "event/handler_guard.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QLabel;
class QPushButton;
class QProgressBar;
class QPlainTextEdit;
class QWidget;

namespace zmt {

class IndicatorShape;

class QtCheckBox : public CheckBox {
 public:
  QtCheckBox(QCheckBox* widget, HandlerGuard& guard);
  void SetEnabled(bool enabled) override;
  bool Enabled() const override;
  bool Checked() const override;
  void SetChecked(bool checked) override;
  int Tag() const override { return tag_; }
  void SetTag(int tag) override { tag_ = tag; }
  void SetOnClick(Handler handler) override { onClick_ = std::move(handler); }

 private:
  QCheckBox* widget_;
  int tag_ = 0;
  Handler onClick_;
};

class QtComboBox : public ComboBox {
 public:
  QtComboBox(QComboBox* widget, HandlerGuard& guard);
  void SetEnabled(bool enabled) override;
  bool Enabled() const override;
  void AddItem(const std::string& text) override;
  void SetItems(const std::vector<std::string>& items) override;
  std::vector<std::string> Items() const override;
  void Clear() override;
  int ItemIndex() const override;
  void SetItemIndex(int index) override;
  std::string Text() const override;
  void SetText(const std::string& text) override;
  int IndexOf(const std::string& text) const override;
  ComboStyle Style() const override;
  void SetStyle(ComboStyle style) override;
  void SetOnChange(Handler handler) override { onChange_ = std::move(handler); }

 private:
  QComboBox* widget_;
  Handler onChange_;
};

class QtEdit : public Edit {
 public:
  explicit QtEdit(QLineEdit* widget) : widget_(widget) {}
  void SetEnabled(bool enabled) override;
  bool Enabled() const override;
  std::string Text() const override;
  void SetText(const std::string& text) override;

 private:
  QLineEdit* widget_;
};

class QtLabel : public Label {
 public:
  explicit QtLabel(QLabel* widget) : widget_(widget) {}
  std::string Caption() const override;
  void SetCaption(const std::string& caption) override;  // sizes itself to the text

 private:
  QLabel* widget_;
};

class QtShape : public Shape {
 public:
  explicit QtShape(IndicatorShape* widget) : widget_(widget) {}
  Colour BrushColour() const override;
  void SetBrushColour(Colour colour) override;

 private:
  IndicatorShape* widget_;
};

class QtButton : public Button {
 public:
  QtButton(QPushButton* widget, HandlerGuard& guard);
  void SetEnabled(bool enabled) override;
  bool Enabled() const override;
  void SetOnClick(Handler handler) override { onClick_ = std::move(handler); }

 private:
  QPushButton* widget_;
  Handler onClick_;
};

class QtProgressBar : public ProgressBar {
 public:
  explicit QtProgressBar(QProgressBar* widget);
  bool Visible() const override;
  void SetVisible(bool visible) override;
  int Position() const override { return position_; }
  void SetPosition(int position) override;
  int Max() const override { return max_; }
  void SetMax(int max) override;

 private:
  void Show();
  QProgressBar* widget_;
  int position_ = 0;
  int max_ = 100;
};

// Appended lines reach the widget once per turn of the event loop, all in one
// insertion: a device that answers in bursts costs one layout per burst, not
// one per line, and the lines share paragraphs (see LogBatch).
class QtMemo : public Memo {
 public:
  explicit QtMemo(QPlainTextEdit* widget, LogLimit limit = {});
  std::vector<std::string> Lines() const override;
  void Clear() override;
  void AppendLine(const std::string& line) override;
  // Told of every line as it is appended (the graph window's readings).
  void SetOnAppend(std::function<void(const std::string&)> watcher) {
    onAppend_ = std::move(watcher);
  }
  // Puts what waits into the widget now. Const: the waiting lines are
  // already the log's, only not yet shown.
  void Flush() const;

 private:
  bool HasLines() const;
  void DropOldest() const;
  QPlainTextEdit* widget_;
  LogLimit limit_;
  mutable std::size_t lineCount_ = 0;  // the lines we appended that are still there
  mutable bool trimmed_ = false;       // the first paragraph is the notice
  mutable bool hasLines_;
  mutable int linesRevision_ = -1;  // the document's revision when we last wrote it
  mutable LogBatch batch_;
  mutable QTimer flush_;
  std::function<void(const std::string&)> onAppend_;
};

class QtTimer : public Timer {
 public:
  QtTimer(int interval, HandlerGuard& guard);
  bool Enabled() const override { return timer_.isActive(); }
  void SetEnabled(bool enabled) override;
  int Interval() const override { return timer_.interval(); }
  void SetOnTimer(Handler handler) override { onTimer_ = std::move(handler); }
  // For tests of the timer contract.
  const QTimer& Raw() const { return timer_; }

 private:
  QTimer timer_;
  Handler onTimer_;
};

class QtMessageBox : public MessageBox {
 public:
  explicit QtMessageBox(QWidget* parent) : parent_(parent) {}
  void Show(MessageKind kind, const std::string& text) override;
  // Runs before each box opens: the box's own loop keeps timers running, so
  // whatever repeats by itself must stop before it.
  void SetBeforeShow(std::function<void()> hook) { beforeShow_ = std::move(hook); }

 private:
  QWidget* parent_;
  std::function<void()> beforeShow_;
};

}  // namespace zmt
