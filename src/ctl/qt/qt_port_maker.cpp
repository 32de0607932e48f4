#include "ctl/qt/qt_port_maker.h"

#include "core/integer_text.h"
#include "link/qt/qt_port.h"

namespace zmt::ctl {

PortMaker QtPortMaker(HandlerGuard& guard) {
  return [&guard](const BenchDevice& device) -> std::unique_ptr<Port> {
    const LinkTarget& link = device.link;
    // A path given as it is opens as itself; a COM number through the
    // settings file's map, which ParseSerialTarget resolved.
    const int com = link.comNumber > 0 ? link.comNumber : 1;
    SerialDevices devices = SerialDevices::Direct(link.serialPath);
    if (link.comNumber > 0) {
      SerialDevices::Paths paths;
      paths[static_cast<std::size_t>(com - 1)] = link.serialPath;
      devices = SerialDevices(paths);
    }
    auto port = std::make_unique<QtPort>(guard, std::move(devices));
    port->SetDeviceLayer(link.layer);
    if (link.layer == DeviceLayer::dlWin32) {
      port->SetComNumber(com);
      port->SetBaud(ReadInteger(device.baud));
    } else {
      port->SetWsAddress(link.host);
      port->SetWsPort(link.port);
    }
    return port;
  };
}

}  // namespace zmt::ctl
