/*
 * Returns a function that turns a device's link into a QtPort: it settles which serial path to
 * open, then sets either the serial or the network side of the port, by the link's layer. The
 * function holds the guard by reference, so the guard has to outlive it.
 */
#include "ctl/qt/qt_port_maker.h"

#include "core/integer_text.h"
#include "link/qt/qt_port.h"
#include "link/serial_stable_name.h"

namespace zmt::ctl {

PortMaker QtPortMaker(HandlerGuard& guard, bool stableSerialNames) {
  return [&guard, stableSerialNames](const BenchDevice& device) -> std::unique_ptr<Port> {
    const LinkTarget& link = device.link;
    // A path given as it is opens as itself; a COM number through the
    // settings file's map, which ParseSerialTarget resolved.
    const int com = link.comNumber > 0 ? link.comNumber : 1;
    const std::string path = link.layer == DeviceLayer::dlWin32 && stableSerialNames
                                 ? StableSerialPath(link.serialPath)
                                 : link.serialPath;
    SerialDevices devices = SerialDevices::Direct(path);
    // A COM number's path goes into the table slot one below it: COM 3 fills paths[2], and
    // SetComNumber then gets 3. Without a number the port stays on the direct path.
    if (link.comNumber > 0) {
      SerialDevices::Paths paths;
      paths[static_cast<std::size_t>(com - 1)] = path;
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
