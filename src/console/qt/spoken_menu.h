#pragma once
// Qt writes a standard entry's shortcut into its text after a tab
// ("&Másolás\tCtrl+C"), and a screen reader takes the whole text as the
// entry's name. Moving the shortcut into the action keeps the menu drawn the
// same, names the entry by its word alone and reports the shortcut as its
// key binding.
class QMenu;

namespace zmt {

void SeparateShortcuts(QMenu& menu);

}  // namespace zmt
