#pragma once
// Closes the modal box that a handler is about to open, from a queued call
// set up before it opens, once a condition holds (Qt's nested loop keeps
// running it while the box is open).
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

namespace zmt::test_support {

class ModalCloser : public QObject {
 public:
  explicit ModalCloser(std::function<bool()> ready = [] { return true; })
      : ready_(std::move(ready)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog || !ready_()) return;
      ++closed;
      title = dialog->windowTitle();
      if (onClose) {
        onClose(dialog);
      } else {
        dialog->accept();
      }
    });
    timer_.start();
  }
  int closed = 0;
  QString title;
  std::function<void(QDialog*)> onClose;

 private:
  std::function<bool()> ready_;
  QTimer timer_;
};

}  // namespace zmt::test_support
