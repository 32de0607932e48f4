#pragma once
// Qt's own texts in Hungarian: the edit fields' context menus, the file
// dialog, the system's reasons Qt words (a refused connection, an
// unreachable host) and any other text the toolkit draws itself. Every other
// text of both programs is Hungarian whatever the user's language, so these
// follow suit rather than LANG. Qt Core alone, so zmtctl, which has no
// widgets, gives the same reasons as the window. Installed while the object
// lives; in the window it must come before the first widget, which would
// otherwise be retranslated.
#include <QTranslator>

namespace zmt {

class QtOwnTexts {
 public:
  QtOwnTexts();
  ~QtOwnTexts();
  QtOwnTexts(const QtOwnTexts&) = delete;
  QtOwnTexts& operator=(const QtOwnTexts&) = delete;

  // False where Qt's Hungarian catalogue is not installed: Qt's texts stay
  // English, nothing else changes.
  bool Loaded() const { return loaded_; }

 private:
  QTranslator translator_;
  bool loaded_ = false;
};

}  // namespace zmt
