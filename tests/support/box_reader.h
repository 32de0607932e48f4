#pragma once
// Closes every box the console opens, as an operator who reads it would:
// "Folytatás" on an error report, OK on any other box; keeps each box's text.
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <functional>

#include "support/modal_closer.h"

namespace zmt::test_support {

struct BoxReader {
  ModalCloser closer;
  QStringList texts;
  std::function<void()> whileOpen;  // looks at the window behind the box

  BoxReader() {
    closer.onClose = [this](QDialog* box) {
      texts << box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
      if (whileOpen) whileOpen();
      if (auto* go = box->findChild<QPushButton*>(QStringLiteral("errorReportContinue"))) {
        QTest::mouseClick(go, Qt::LeftButton);
      } else {
        box->accept();
      }
    };
  }
};

}  // namespace zmt::test_support
