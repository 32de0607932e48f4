/*
 * Supplies the port core with Qt's event loop, the handler guard, device paths and new transports,
 * which the core asks for as links open and end.
 */
#include "link/qt/qt_port.h"

#include <QMetaObject>

#include "link/qt/qt_serial_transport.h"
#include "link/qt/qt_tcp_transport.h"

namespace zmt {

// The core may only store the toolkit reference while it is constructed: guard_ and devices_ are
// initialised after it.
QtPort::QtPort(HandlerGuard& guard, SerialDevices devices, QObject* parent)
    : QObject(parent),
      PortCore(static_cast<PortToolkit&>(*this)),
      guard_(guard),
      devices_(std::move(devices)) {}

// Queued even from the port's own thread, so work never runs inside Post; FreeRetired needs that,
// as the ended transport's call may still be returning.
void QtPort::Post(std::function<void()> work) {
  // Dropped with the port: what it posted is for it alone.
  QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void QtPort::RunHandler(const std::function<void()>& handler) { guard_.Run(handler); }

std::string QtPort::SerialPath(int comNumber) const { return devices_.PathFor(comNumber); }

int QtPort::ShownComNumber(int comNumber) const { return devices_.IsDirect() ? 0 : comNumber; }

std::unique_ptr<SerialTransport> QtPort::MakeSerial(PortTransport::Listener& listener) {
  return std::make_unique<QtSerialTransport>(listener, *this);
}

std::unique_ptr<TcpTransport> QtPort::MakeTcp(PortTransport::Listener& listener) {
  return std::make_unique<QtTcpTransport>(listener, *this);
}

}  // namespace zmt
