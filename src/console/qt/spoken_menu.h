#pragma once
// Qt writes a standard entry's shortcut into its text after a tab
// ("&Másolás\tCtrl+C"), and a screen reader takes the whole text as the
// entry's name. Moving the shortcut into the action keeps the menu drawn the
// same, names the entry by its word alone and reports the shortcut as its
// key binding.
#include <QObject>
#include <QString>

class QLineEdit;
class QMenu;

namespace zmt {

void SeparateShortcuts(QMenu& menu);

// A line field's own context menu, named for a screen reader and with its
// shortcuts apart; what the entries do is Qt's.
class SpokenFieldMenu : public QObject {
 public:
  SpokenFieldMenu(QLineEdit* field, const QString& name);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* field_;
  QString name_;
};

}  // namespace zmt
