#include "console/qt/spoken_menu.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>

namespace zmt {

void SeparateShortcuts(QMenu& menu) {
  for (QAction* action : menu.actions()) {
    const QString text = action->text();
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    if (tab < 0 || !action->shortcut().isEmpty()) continue;
    const QKeySequence keys = QKeySequence::fromString(text.mid(tab + 1), QKeySequence::NativeText);
    if (keys.isEmpty()) continue;
    action->setText(text.left(tab));
    // Live only while the menu is open (it is deleted on close), where the
    // key now does what the entry does instead of nothing.
    action->setShortcut(keys);
  }
}

SpokenFieldMenu::SpokenFieldMenu(QLineEdit* field, const QString& name)
    : field_(field), name_(name) {
  field_->installEventFilter(this);
}

bool SpokenFieldMenu::eventFilter(QObject* watched, QEvent* event) {
  if (watched != field_ || event->type() != QEvent::ContextMenu) return false;
  // As QLineEdit opens its own, with the name and the shortcuts added.
  QMenu* menu = field_->createStandardContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setAccessibleName(name_);
  SeparateShortcuts(*menu);
  menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
  return true;
}

}  // namespace zmt
