// zmtteszt: the ZMT device test console.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "console/qt/platform_start_guard.h"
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

// The informational options need no display, so they are answered before Qt
// looks for one.
bool AnswerInformationalOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("zmtteszt %s\n", ZMT_VERSION);
      return true;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf("%s\n", zmt::texts::kUsage);
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (AnswerInformationalOption(argc, argv)) return 0;
#ifndef _WIN32
  if (!HasDisplay()) {
    std::fprintf(stderr, "%s\n", zmt::texts::kNoDisplay);
    return 1;
  }
#endif
  std::optional<zmt::PlatformStartGuard> startGuard(std::in_place);
  QApplication app(argc, argv);
  startGuard.reset();
  zmt::ConsoleApp console(QCoreApplication::applicationFilePath().toStdString());
  console.Window().ShowCentred();
  return app.exec();
}
