#include "console/qt/log_menu.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <cerrno>

#include "console/log_file_text.h"
#include "console/qt/qt_text.h"
#include "console/qt/spoken_menu.h"
#include "core/failure.h"
#include "core/texts.h"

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
  menu->popup(at);
}

namespace {

// Why QSaveFile failed: the system's reason where it left one, else what can
// be seen of the target, else Qt's own words.
Failure WhyNotWritten(const QString& path, int error, const QString& qtText) {
  if (error != 0) return FailureFromErrno(error);
  const QFileInfo target(path);
  if (target.isDir()) return {FailureKind::NotRegularFile, ""};
  if (target.exists() && !target.isWritable()) return {FailureKind::ReadOnly, ""};
  if (!target.absoluteDir().exists()) return {FailureKind::NotFound, ""};
  return {FailureKind::Other, FromQt(qtText)};
}

}  // namespace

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
  // saved too. QSaveFile writes beside the target and renames, so a failed
  // or interrupted save leaves an older file whole and no partial one.
  const std::string text = LogFileText(memo_.Lines());
  QSaveFile file(path);
  errno = 0;
  const bool written = file.open(QIODevice::WriteOnly) &&
                       file.write(text.data(), static_cast<qint64>(text.size())) ==
                           static_cast<qint64>(text.size()) &&
                       file.commit();
  if (written) return;
  const int error = errno;
  const QString qtText = file.errorString();
  file.cancelWriting();
  box_->Show(MessageKind::Warning, DescribeLogNotSaved(FromQt(QDir::toNativeSeparators(path)),
                                                       WhyNotWritten(path, error, qtText)));
}

}  // namespace zmt
