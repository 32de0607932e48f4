#include "console/qt/log_menu.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>

#include "console/log_file_text.h"
#include "console/qt/qt_text.h"
#include "console/qt/spoken_menu.h"
#include "core/failure.h"
#include "core/texts.h"
#include "core/whole_file_save.h"

namespace zmt {

LogMenu::LogMenu(QPlainTextEdit* log, const Memo& memo, MessageBox& box, HandlerGuard& guard)
    : log_(log), memo_(memo), box_(&box), guard_(guard) {
  // The mouse's request reaches the viewport, the keyboard's the field; both
  // are taken before the field builds a menu without our entries.
  log_->installEventFilter(this);
  log_->viewport()->installEventFilter(this);
}

bool LogMenu::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ContextMenu || (watched != log_ && watched != log_->viewport())) {
    return false;
  }
  Popup(static_cast<QContextMenuEvent*>(event)->globalPos());
  return true;
}

void LogMenu::Popup(const QPoint& at) {
  QMenu* menu = log_->createStandardContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setObjectName(QStringLiteral("mmRecieveMenu"));
  menu->setAccessibleName(ToQt(texts::kLogMenuName));
  SeparateShortcuts(*menu);
  menu->addSeparator();
  // Queued: the dialog or the graph opens once the menu has gone, from the
  // event loop, not from inside the menu's own activation.
  QAction* save = menu->addAction(ToQt(texts::kLogMenuSave));
  save->setObjectName(QStringLiteral("saveLog"));
  connect(
      save, &QAction::triggered, this, [this] { guard_.Run([this] { Save(); }); },
      Qt::QueuedConnection);
  if (onGraph_) {
    QAction* graph = menu->addAction(ToQt(texts::kLogMenuGraph));
    graph->setObjectName(QStringLiteral("showGraph"));
    connect(
        graph, &QAction::triggered, this,
        [this] {
          if (onGraph_) guard_.Run(onGraph_);
        },
        Qt::QueuedConnection);
  }
  if (onHistory_) {
    QAction* history = menu->addAction(ToQt(texts::kLogMenuHistory));
    history->setObjectName(QStringLiteral("showHistory"));
    connect(
        history, &QAction::triggered, this,
        [this] {
          if (onHistory_) guard_.Run(onHistory_);
        },
        Qt::QueuedConnection);
  }
  menu->popup(at);
}

void LogMenu::Save() {
  QFileDialog dialog(log_->window(), ToQt(texts::kSaveLogTitle));
  dialog.setObjectName(QStringLiteral("saveLogDialog"));
  // Qt's own dialog rather than the desktop's: it speaks Hungarian with the
  // rest of the console whatever language the desktop speaks.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters({ToQt(texts::kSaveLogTextFiles), ToQt(texts::kSaveLogAllFiles)});
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  dialog.setDirectory(folder_.isEmpty() ? QDir::homePath() : folder_);
  dialog.selectFile(ToQt(texts::kSaveLogFileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString path = dialog.selectedFiles().constFirst();
  folder_ = QFileInfo(path).absolutePath();

  // Read once the dialog has closed: lines that came while it was open are
  // saved too. Saved whole or not at all: a failed save leaves an older file
  // as it was and no partial one.
  const std::optional<Failure> failure =
      SaveWholeFile(QFile::encodeName(path).toStdString(), LogFileText(memo_.Lines()));
  if (!failure) return;
  box_->Show(MessageKind::Warning,
             DescribeLogNotSaved(FromQt(QDir::toNativeSeparators(path)), *failure));
}

}  // namespace zmt
