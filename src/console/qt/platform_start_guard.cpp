#include "console/qt/platform_start_guard.h"

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/texts.h"

namespace zmt {

namespace {

struct HeldMessage {
  QtMsgType type;
  std::string category, file, function;
  int line;
  QString text;
};

QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage> held;

std::string DisplayName() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return std::string(name) + "=" + value;
  }
  return {};
}

// The first thing the platform complained about says more than Qt's closing
// advice to reinstall the application.
QString Reason(const QString& fatal) {
  for (const HeldMessage& m : held) {
    if (m.type != QtDebugMsg && m.type != QtInfoMsg) return m.text;
  }
  return fatal.section(QLatin1Char('\n'), 0, 0);
}

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    held.push_back({type, context.category ? context.category : "",
                    context.file ? context.file : "", context.function ? context.function : "",
                    context.line, text});
    return;
  }
  std::string line = texts::kDisplayUnreachable;
  const std::string display = DisplayName();
  if (!display.empty()) line += " (" + display + ")";
  line += ": " + Reason(text).simplified().toStdString();
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  // Qt would abort after this handler; nothing is running yet that needs
  // unwinding, so leave quietly with an ordinary failure status.
  std::_Exit(1);
}

}  // namespace

PlatformStartGuard::PlatformStartGuard() { previousHandler = qInstallMessageHandler(Hold); }

PlatformStartGuard::~PlatformStartGuard() {
  qInstallMessageHandler(previousHandler);
  for (const HeldMessage& m : held) {
    const QMessageLogContext context(m.file.empty() ? nullptr : m.file.c_str(), m.line,
                                     m.function.empty() ? nullptr : m.function.c_str(),
                                     m.category.empty() ? nullptr : m.category.c_str());
    qt_message_output(m.type, context, m.text);
  }
  held.clear();
}

}  // namespace zmt
