#include "console/qt/spoken_menu.h"

#include <QAction>
#include <QKeySequence>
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

}  // namespace zmt
