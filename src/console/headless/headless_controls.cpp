/*
 * Keeps window controls as plain in-memory state, so that code can play the user. Click, Pick and
 * Type act only while the control is enabled and input_ allows it, and the handlers they start run
 * through the guard; setters skip those checks. Timers and boxes share one loop, and a box stays
 * modal from EnterModal to LeaveModal while a scripted action, a hook or advancing time fills the
 * wait.
 */
#include "console/headless/headless_controls.h"

namespace zmt::headless {

void HCheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  // Called without the guard, so an exception from the handler reaches whoever set the value.
  if (onClick_) onClick_();
}

void HCheckBox::Click() {
  if (!enabled_ || !input_.Allowed()) return;
  checked_ = !checked_;
  input_.guard.Run(onClick_);
}

void HComboBox::SetItems(const std::vector<std::string>& items) {
  items_ = items;
  // The old index could point at a different item now; typed text in an editable box need not be
  // an item, so it stays.
  index_ = -1;
  if (style_ == ComboStyle::DropDownList) text_.clear();
}

void HComboBox::Clear() {
  items_.clear();
  index_ = -1;
  text_.clear();
}

void HComboBox::SetItemIndex(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) {
    index_ = -1;
    text_.clear();
    return;
  }
  index_ = index;
  text_ = items_[static_cast<std::size_t>(index)];
}

void HComboBox::SetText(const std::string& text) {
  // A fixed list can only show one of its items.
  if (style_ == ComboStyle::DropDownList) {
    SetItemIndex(IndexOf(text));
    return;
  }
  text_ = text;
}

int HComboBox::IndexOf(const std::string& text) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i] == text) return static_cast<int>(i);
  }
  return -1;
}

void HComboBox::Pick(int index) {
  if (!enabled_ || !input_.Allowed()) return;
  SetItemIndex(index);
  input_.guard.Run(onChange_);
}

void HComboBox::Type(const std::string& text) {
  if (!enabled_ || !input_.Allowed() || style_ != ComboStyle::DropDown) return;
  text_ = text;
  index_ = -1;
}

void HButton::Click() {
  if (enabled_ && input_.Allowed()) input_.guard.Run(onClick_);
}

HTimer::HTimer(HeadlessLoop& loop, HandlerGuard& guard, int interval)
    : loop_(loop), interval_(interval) {
  // onTimer_ is looked up at each tick, so a handler set later still runs.
  id_ = loop_.AddTimer([this, &guard] { guard.Run(onTimer_); });
}

void HTimer::SetEnabled(bool enabled) {
  if (!enabled) {
    loop_.StopTimer(id_);
  } else if (!loop_.TimerRunning(id_)) {
    loop_.StartTimer(id_, interval_);
  }
}

void HMessageBox::Show(MessageKind kind, const std::string& text) {
  shown.push_back({kind, text});
  // A copy, because a box opened from the hook may grow shown and move its elements.
  const Shown current = shown.back();
  loop_.EnterModal();
  ++open;
  // Copied: an action may replace itself while it runs.
  if (const auto it = byText_.find(text); it != byText_.end()) {
    const auto action = it->second;
    action();
  } else if (whileOpen) {
    const auto hook = whileOpen;
    hook(current);
  } else {
    loop_.Advance(stayOpenMs);
  }
  --open;
  loop_.LeaveModal();
}

void HWindow::Close() {
  // A handler that throws leaves the window open.
  if (input_.guard.Run(onClose_)) closed_ = true;
}

ErrorPresenter::Choice HErrorPresenter::Present(const std::string& text) {
  presented.push_back(text);
  if (loop_) loop_->EnterModal();
  if (whileOpen) whileOpen();
  if (loop_) loop_->LeaveModal();
  return answer;
}

std::vector<std::string> HMemo::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(ends_.size());
  std::size_t begin = 0;
  for (const std::size_t end : ends_) {
    lines.emplace_back(text_, begin, end - begin);
    begin = end;
  }
  return lines;
}
void HMemo::Clear() {
  text_.clear();
  ends_.clear();
  trimmed_ = false;
}
void HMemo::AppendLine(const std::string& line) {
  text_ += line;
  ends_.push_back(text_.size());
  if (limit_.PassedBy(ends_.size(), text_.size())) DropOldest();
}
void HMemo::DropOldest() {
  const std::string notice = limit_.Notice();
  const auto startOf = [this](std::size_t line) { return line == 0 ? 0 : ends_[line - 1]; };
  std::size_t drop = trimmed_ ? 1 : 0;  // the notice stays
  // The 1 counts the new notice. With 5 lines, none trimmed yet, and room for 3, drop stops at 3:
  // the notice and the two newest lines remain. A newest line too long by itself goes too, leaving
  // just the notice.
  while (drop < ends_.size() &&
         (1 + ends_.size() - drop > limit_.KeptLines() ||
          notice.size() + text_.size() - startOf(drop) > limit_.KeptCharacters())) {
    ++drop;
  }
  const std::size_t from = startOf(drop);
  std::string text = notice + text_.substr(from);
  std::vector<std::size_t> ends{notice.size()};
  // Ends move with the text: cut at 40 behind a 10-character notice, an end at 55 becomes 25.
  for (std::size_t i = drop; i < ends_.size(); ++i) ends.push_back(ends_[i] - from + notice.size());
  text_.swap(text);
  ends_.swap(ends);
  trimmed_ = true;
}

}  // namespace zmt::headless
