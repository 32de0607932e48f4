#pragma once
// The log's context menu: Qt's own entries for the text (Hungarian, see
// QtOwnTexts), then saving the log to a file and, once the window has been
// given somewhere to show it, the graph and the device's history. Opened by
// the mouse, the Menu key and Shift+F10 alike.
#include <QObject>
#include <QString>
#include <functional>

#include "core/controls.h"
#include "event/handler_guard.h"

class QPlainTextEdit;
class QPoint;

namespace zmt {

class LogMenu : public QObject {
 public:
  // `memo` gives the lines to save; `box` shows why a save failed.
  LogMenu(QPlainTextEdit* log, const Memo& memo, MessageBox& box, HandlerGuard& guard);
  // Another box for the failures, the one the session record watches.
  void SetBox(MessageBox& box) { box_ = &box; }

  // With none, the menu has no graph entry.
  void SetOnGraphRequested(std::function<void()> handler) { onGraph_ = std::move(handler); }
  // With none, the menu has no history entry.
  void SetOnHistoryRequested(std::function<void()> handler) { onHistory_ = std::move(handler); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Popup(const QPoint& at);
  void Save();

  QPlainTextEdit* log_;
  const Memo& memo_;
  MessageBox* box_;
  HandlerGuard& guard_;
  std::function<void()> onGraph_;
  std::function<void()> onHistory_;
  QString folder_;  // where the last save went, offered again
};

}  // namespace zmt
