#include "zmtteszt_app.h"

#include "console/settings.h"
#include "console/settings_location.h"

namespace zmt {
namespace {

std::unique_ptr<IniDocument> ReadSettings(const std::string& executablePath) {
  const SettingsLocation where =
      LocateSettings(executablePath, SettingsEnvironment::OfProcess(ZMT_INSTALL_BINDIR));
  return std::make_unique<IniDocument>(where.path, where.perUser);
}

}  // namespace

ConsoleApp::ConsoleApp(const std::string& executablePath)
    : settings_(ReadSettings(executablePath)),
      port_(guard_, SerialDevices(ReadPortMap(*settings_))),
      form1_(window_.Controls(), port_, std::move(settings_)) {
  presenter_.SetParent(&window_);
  guard_.Run([this] { form1_.FormCreate(); });
}

}  // namespace zmt
