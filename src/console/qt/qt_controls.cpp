#include "console/qt/qt_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "console/qt/indicator_shape.h"
#include "console/qt/qt_text.h"
#include "console/report_line.h"
#include "core/texts.h"

namespace zmt {

QtCheckBox::QtCheckBox(QCheckBox* widget, HandlerGuard& guard) : widget_(widget) {
  // toggled, not clicked: the keyboard toggles too, and the state has
  // changed by the time the handler runs.
  QObject::connect(widget_, &QCheckBox::toggled, widget_, [this, &guard] { guard.Run(onClick_); });
}
void QtCheckBox::SetEnabled(bool enabled) { widget_->setEnabled(enabled); }
bool QtCheckBox::Enabled() const { return widget_->isEnabled(); }
bool QtCheckBox::Checked() const { return widget_->isChecked(); }
void QtCheckBox::SetChecked(bool checked) {
  if (widget_->isChecked() == checked) return;
  {
    const QSignalBlocker blocker(widget_);
    widget_->setChecked(checked);
  }
  if (onClick_) onClick_();
}

QtComboBox::QtComboBox(QComboBox* widget, HandlerGuard& guard) : widget_(widget) {
  // activated: only the operator's pick, never a selection made by code.
  QObject::connect(widget_, &QComboBox::activated, widget_,
                   [this, &guard] { guard.Run(onChange_); });
}
void QtComboBox::SetEnabled(bool enabled) { widget_->setEnabled(enabled); }
bool QtComboBox::Enabled() const { return widget_->isEnabled(); }
void QtComboBox::AddItem(const std::string& text) { widget_->addItem(ToQt(text)); }
void QtComboBox::SetItems(const std::vector<std::string>& items) {
  widget_->clear();
  for (const auto& item : items) widget_->addItem(ToQt(item));
  widget_->setCurrentIndex(-1);
}
std::vector<std::string> QtComboBox::Items() const {
  std::vector<std::string> items;
  items.reserve(static_cast<std::size_t>(widget_->count()));
  for (int i = 0; i < widget_->count(); ++i) items.push_back(FromQt(widget_->itemText(i)));
  return items;
}
void QtComboBox::Clear() {
  widget_->clear();
  widget_->clearEditText();
}
int QtComboBox::ItemIndex() const { return widget_->currentIndex(); }
void QtComboBox::SetItemIndex(int index) {
  widget_->setCurrentIndex(index >= 0 && index < widget_->count() ? index : -1);
}
std::string QtComboBox::Text() const { return FromQt(widget_->currentText()); }
void QtComboBox::SetText(const std::string& text) {
  if (widget_->isEditable()) {
    widget_->setEditText(ToQt(text));
  } else {
    SetItemIndex(IndexOf(text));
  }
}
int QtComboBox::IndexOf(const std::string& text) const {
  return widget_->findText(ToQt(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
}
ComboStyle QtComboBox::Style() const {
  return widget_->isEditable() ? ComboStyle::DropDown : ComboStyle::DropDownList;
}
void QtComboBox::SetStyle(ComboStyle style) {
  const bool editable = style == ComboStyle::DropDown;
  if (widget_->isEditable() == editable) return;
  const QString text = widget_->currentText();
  const int index = widget_->currentIndex();
  widget_->setEditable(editable);
  if (editable) {
    widget_->setInsertPolicy(QComboBox::NoInsert);  // Enter must not add the typed text
    widget_->setCompleter(nullptr);
    widget_->setEditText(text);
  }
  widget_->setCurrentIndex(index);
}

void QtEdit::SetEnabled(bool enabled) { widget_->setEnabled(enabled); }
bool QtEdit::Enabled() const { return widget_->isEnabled(); }
std::string QtEdit::Text() const { return FromQt(widget_->text()); }
void QtEdit::SetText(const std::string& text) { widget_->setText(ToQt(text)); }

std::string QtLabel::Caption() const { return FromQt(widget_->text()); }
void QtLabel::SetCaption(const std::string& caption) {
  widget_->setText(ToQt(caption));
  widget_->adjustSize();
}

Colour QtShape::BrushColour() const { return widget_->Fill(); }
void QtShape::SetBrushColour(Colour colour) { widget_->SetFill(colour); }

QtButton::QtButton(QPushButton* widget, HandlerGuard& guard) : widget_(widget) {
  QObject::connect(widget_, &QPushButton::clicked, widget_,
                   [this, &guard] { guard.Run(onClick_); });
}
void QtButton::SetEnabled(bool enabled) { widget_->setEnabled(enabled); }
bool QtButton::Enabled() const { return widget_->isEnabled(); }

QtProgressBar::QtProgressBar(QProgressBar* widget) : widget_(widget) { Show(); }
bool QtProgressBar::Visible() const { return !widget_->isHidden(); }
void QtProgressBar::SetVisible(bool visible) { widget_->setVisible(visible); }
void QtProgressBar::SetPosition(int position) {
  position_ = position;
  Show();
}
void QtProgressBar::SetMax(int max) {
  max_ = max;
  Show();
}
void QtProgressBar::Show() {
  // QProgressBar ignores values outside its range; past the maximum the bar
  // is shown full while the position itself keeps counting.
  widget_->setRange(0, max_);
  widget_->setValue(std::clamp(position_, 0, std::max(0, max_)));
}

QtMemo::QtMemo(QPlainTextEdit* widget, LogLimit limit)
    : widget_(widget), limit_(limit), hasLines_(!widget->document()->isEmpty()) {
  flush_.setSingleShot(true);
  flush_.setInterval(0);
  QObject::connect(&flush_, &QTimer::timeout, widget_, [this] { Flush(); });
}
bool QtMemo::HasLines() const {
  // An empty document holds one empty line only if we left it so; once the
  // operator has emptied the log, it holds none.
  const QTextDocument* document = widget_->document();
  return !document->isEmpty() || (hasLines_ && document->revision() == linesRevision_);
}
std::vector<std::string> QtMemo::Lines() const {
  Flush();
  // An empty document is either no lines or one empty line; we remember which.
  std::vector<std::string> lines;
  if (!HasLines()) return lines;
  for (const QString& line : widget_->toPlainText().split(QLatin1Char('\n'))) {
    lines.push_back(FromQt(line));
  }
  return lines;
}
void QtMemo::Clear() {
  batch_.Clear();
  flush_.stop();
  widget_->clear();
  hasLines_ = false;
  lineCount_ = 0;
  trimmed_ = false;
}
void QtMemo::AppendLine(const std::string& line) {
  if (onAppend_) onAppend_(line);
  batch_.Add(line, HasLines());
  if (!flush_.isActive()) flush_.start();
}
void QtMemo::Flush() const {
  flush_.stop();
  if (batch_.Empty()) return;
  // The view follows the new lines only if it showed the last line before,
  // so an operator reading further up is not pulled away.
  QTextDocument* document = widget_->document();
  QScrollBar* bar = widget_->verticalScrollBar();
  QTextCursor end(document);
  end.movePosition(QTextCursor::End);
  const bool followEnd = bar->value() == bar->maximum() ||
                         widget_->cursorRect(end).top() < widget_->viewport()->height();
  if (!HasLines()) {  // the operator emptied it: it starts afresh
    lineCount_ = 0;
    trimmed_ = false;
  }
  lineCount_ += batch_.PendingLines();
  int firstChanged = end.blockNumber();
  // What the device said goes in with undo off: no undo takes it back, and
  // no redo puts text the operator undid in among it. Turning undo off
  // empties its history, as an appended line did on the platform the design
  // comes from, so what the operator typed since the last lines stays
  // undoable, until new lines come; and the document keeps no copy of the
  // lines for an undo.
  const bool undo = document->isUndoRedoEnabled();
  document->setUndoRedoEnabled(false);
  end.insertText(ToQt(batch_.Take()));
  if (limit_.PassedBy(lineCount_, static_cast<std::size_t>(document->characterCount()))) {
    DropOldest();
    firstChanged = 0;
  }
  document->setUndoRedoEnabled(undo);
  // The widget counts a paragraph it has not laid out as one line, so its
  // scroll bar would be short and the wheel would skip the lines of every
  // paragraph not yet drawn: the new ones are laid out now.
  if (auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document->documentLayout())) {
    for (QTextBlock block = document->findBlockByNumber(firstChanged); block.isValid();
         block = block.next()) {
      layout->ensureBlockLayout(block);
    }
  }
  hasLines_ = true;
  linesRevision_ = document->revision();
  if (followEnd) bar->setValue(bar->maximum());
}
void QtMemo::DropOldest() const {
  // Whole paragraphs go (32 lines each, as the batches fill them), oldest
  // first; the last one stays, new lines are joined to it.
  QTextDocument* document = widget_->document();
  const QString notice = ToQt(limit_.Notice());
  const std::size_t noticeCharacters = trimmed_ ? 0 : static_cast<std::size_t>(notice.size()) + 1;
  std::size_t lines = lineCount_;
  auto characters = static_cast<std::size_t>(document->characterCount());
  const QTextBlock first = trimmed_ ? document->firstBlock().next() : document->firstBlock();
  QTextBlock keep = first;
  while (
      keep.isValid() && keep != document->lastBlock() &&
      (1 + lines > limit_.KeptLines() || characters + noticeCharacters > limit_.KeptCharacters())) {
    const std::size_t inBlock =
        static_cast<std::size_t>(keep.text().count(QChar::LineSeparator)) + 1;
    lines -= std::min(lines, inBlock);
    characters -= static_cast<std::size_t>(keep.length());
    keep = keep.next();
  }
  // Undo is off (Flush): with it on, the document would keep every
  // character it ever held for as long as undo might need it, and the
  // dropped lines would not be freed.
  QTextCursor cursor(document);
  if (keep != first) {
    cursor.setPosition(first.position());
    cursor.setPosition(keep.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  }
  if (!trimmed_) {
    cursor.setPosition(0);
    cursor.insertText(notice + QChar::ParagraphSeparator);
  }
  document->setUndoRedoEnabled(false);  // compacts what the removal left unreachable
  lineCount_ = lines;
  trimmed_ = true;
}

QtTimer::QtTimer(int interval, HandlerGuard& guard) {
  timer_.setInterval(interval);
  // A coarse timer may fire up to 5 % early: 300 ms off the 6 s answer
  // timeout. Both of ours measure the device, so both are precise.
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, &timer_, [this, &guard] { guard.Run(onTimer_); });
}
void QtTimer::SetEnabled(bool enabled) {
  if (!enabled) {
    timer_.stop();
  } else if (!timer_.isActive()) {
    timer_.start();  // start() would restart a running timer
  }
}

void QtMessageBox::Show(MessageKind kind, const std::string& text) {
  if (beforeShow_) beforeShow_();
  const bool warning = kind == MessageKind::Warning;
  // A box shown before the main window is on the screen (a warning at
  // start-up) would be placed over that hidden window's corner; without a
  // window to stand over, Qt centres it on the screen, where the main window
  // then appears.
  QWidget* over = parent_ != nullptr && parent_->window()->isVisible() ? parent_ : nullptr;
  QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Critical,
                  warning ? texts::kWarningTitle : texts::kErrorTitle, ToQt(text), QMessageBox::Ok,
                  over);
  box.setWindowModality(Qt::ApplicationModal);
  // The design's button says "OK" in every language; Qt's own Hungarian
  // texts must not reword it.
  box.button(QMessageBox::Ok)->setText(ToQt(texts::kOkButton));
  WriteReportLine(warning ? texts::kWarningTitle : texts::kErrorTitle, text);
  box.exec();
}

}  // namespace zmt
