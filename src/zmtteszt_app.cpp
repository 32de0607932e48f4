#include "zmtteszt_app.h"

#include "console/ini_document.h"
#include "console/settings.h"

namespace zmt {

ConsoleApp::ConsoleApp(const std::string& executablePath)
    : port_(guard_, SerialDevices(ReadPortMap(IniDocument(SettingsPathFor(executablePath))))),
      form1_(window_.Controls(), port_, executablePath) {
  presenter_.SetParent(&window_);
  guard_.Run([this] { form1_.FormCreate(); });
}

}  // namespace zmt
