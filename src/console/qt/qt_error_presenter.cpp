/*
 * Shows an error in an application-modal box, copies it to standard error and returns the
 * operator's choice; acting on Quit is left to a separate call.
 */
#include "console/qt/qt_error_presenter.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include "console/qt/qt_text.h"
#include "console/report_line.h"
#include "core/texts.h"

namespace zmt {

ErrorPresenter::Choice QtErrorPresenter::Present(const std::string& text) {
  if (beforePresent_) beforePresent_();
  QMessageBox box(QMessageBox::Critical, ToQt(texts::kErrorReportTitle), ToQt(text),
                  QMessageBox::NoButton, parent_);
  box.setObjectName(QStringLiteral("errorReport"));
  box.setWindowModality(Qt::ApplicationModal);
  QPushButton* goOn = box.addButton(ToQt(texts::kErrorReportContinue), QMessageBox::AcceptRole);
  QPushButton* quit = box.addButton(ToQt(texts::kErrorReportQuit), QMessageBox::DestructiveRole);
  goOn->setObjectName(QStringLiteral("errorReportContinue"));
  quit->setObjectName(QStringLiteral("errorReportQuit"));
  box.setDefaultButton(goOn);
  // Escape and the window's close button count as goOn, so only a press on quit yields
  // Choice::Quit.
  box.setEscapeButton(goOn);
  // Written before exec, which blocks until the box is answered.
  WriteReportLine(texts::kErrorReportTitle, text);
  box.exec();
  return box.clickedButton() == quit ? Choice::Quit : Choice::Continue;
}

void QtErrorPresenter::Quit() { QCoreApplication::exit(1); }

}  // namespace zmt
