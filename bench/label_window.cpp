// An informative second reference for the console's start-up, beside the bare
// window (bench/startup.sh): the same bare window with one line of text in the
// console's font. What it adds over the bare window is what drawing any text
// costs at all (fontconfig, FreeType, HarfBuzz, a font file), which every
// window with a caption pays and the bare window does not; the target stays
// against the bare window.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Qt window with one label"));
  window.setFixedSize(675, 443);  // the console's window
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(11);  // the console's font (main_window.cpp)
  window.setFont(font);
  QLabel label(QStringLiteral("Soros port"), &window);
  label.move(16, 24);
  window.show();
  QTimer::singleShot(60000, &app, &QCoreApplication::quit);
  return app.exec();
}
