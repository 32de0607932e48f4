#pragma once
// The port component on Qt: the port core with Qt's event loop, the handler
// guard, and while open one transport, a serial device or a TCP connection
// with telnet framing. Received bytes are handed to the OnTriggerAvail
// handler on the GUI thread, through the handler guard.
#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "event/handler_guard.h"
#include "link/port_core.h"
#include "link/serial_devices.h"

namespace zmt {

class QtPort : public QObject, private PortToolkit, public PortCore {
 public:
  QtPort(HandlerGuard& guard, SerialDevices devices, QObject* parent = nullptr);

  // The device file of each COM number.
  const SerialDevices& Devices() const { return devices_; }

 private:
  void Post(std::function<void()> work) override;
  void RunHandler(const std::function<void()>& handler) override;
  std::string SerialPath(int comNumber) const override;
  int ShownComNumber(int comNumber) const override;
  std::unique_ptr<SerialTransport> MakeSerial(PortTransport::Listener& listener) override;
  std::unique_ptr<TcpTransport> MakeTcp(PortTransport::Listener& listener) override;

  HandlerGuard& guard_;
  SerialDevices devices_;
};

}  // namespace zmt
