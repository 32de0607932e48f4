// zmtteszt: the ZMT device test console.
#include <QApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "console/command_line.h"
#include "console/end_signals.h"
#include "console/qt/close_on_signal.h"
#include "console/qt/platform_start_guard.h"
#include "core/texts.h"
#include "core/version.h"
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
  // Answered before Qt looks for a display: none of these needs one.
  const auto request = zmt::ReadCommandLine(argc, argv);
  if (request.kind != zmt::CommandLineRequest::Kind::Run) {
    return zmt::AnswerCommandLine(request, zmt::kProjectVersion, stdout, stderr);
  }
#ifndef _WIN32
  if (!HasDisplay()) {
    std::fprintf(stderr, "%s\n", zmt::texts::kNoDisplay);
    return 1;
  }
#endif
  // A record's pipe whose reader has gone is a failed write the record
  // reports, not a signal that ends the console with its settings unsaved.
  std::signal(SIGPIPE, SIG_IGN);
  int status = 0;
  {
    std::optional<zmt::PlatformStartGuard> startGuard(std::in_place);
    QApplication app(argc, argv);
    startGuard.reset();
    zmt::ConsoleApp console(QCoreApplication::applicationFilePath().toStdString(),
                            request.recordPath);
    // Caught once the console stands: a signal before that still ends the
    // program on the spot, with nothing typed yet to lose.
    zmt::CloseOnSignal closeOnSignal(console.Window(), zmt::end_signals::Install());
    console.Window().ShowCentred();
    status = app.exec();
  }
  // The close has run and everything is taken down; the signal that asked
  // for the close now ends the program as it would have.
  if (const int signal = zmt::end_signals::Received()) zmt::end_signals::EndBy(signal);
  return status;
}
