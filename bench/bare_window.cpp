// The reference for the console's start-up: a bare Qt window of the console's
// size from the same toolkit, and nothing else. bench/startup.sh measures both
// from outside the same way (the window mapped, then resident memory), so this
// one only has to show itself; it ends by itself after a while in case the
// script that started it is gone.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("bare Qt window"));
  window.setFixedSize(675, 443);  // the console's window
  window.show();
  QTimer::singleShot(60000, &app, &QCoreApplication::quit);
  return app.exec();
}
