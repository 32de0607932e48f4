// zmtteszt: the ZMT device test console.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "core/texts.h"
#include "zmtteszt_app.h"

namespace {

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
#ifndef _WIN32
  if (!HasDisplay()) {
    std::fprintf(stderr, "%s\n", zmt::texts::kNoDisplay);
    return 1;
  }
#endif
  QApplication app(argc, argv);
  zmt::ConsoleApp console(QCoreApplication::applicationFilePath().toStdString());
  console.Window().ShowCentred();
  return app.exec();
}
