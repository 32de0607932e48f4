#pragma once
// Stands around the creation of the QApplication. When the windowing system
// cannot be reached (a stale DISPLAY, a closed Wayland socket), Qt prints a
// few lines about plugins and aborts, which looks like a crash. While the
// guard lives, Qt's messages are held back; if Qt gives up, the operator gets
// one Hungarian line with the display and the reason, and the program ends
// with status 1. Once the application stands, the held messages go out as
// they would have.
#include <QtGlobal>

namespace zmt {

class PlatformStartGuard {
 public:
  PlatformStartGuard();
  ~PlatformStartGuard();
  PlatformStartGuard(const PlatformStartGuard&) = delete;
  PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;
};

}  // namespace zmt
