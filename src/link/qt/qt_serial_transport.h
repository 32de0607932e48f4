#pragma once
// A serial device (QSerialPort) at 8 data bits, no parity, one stop bit and
// no flow control, at the rate the port asks for.
#include <QSerialPort>
#include <cstdint>
#include <optional>
#include <string>

#include "link/qt/qt_transport.h"

namespace zmt {

class QtSerialTransport final : public QtTransport {
 public:
  // The device is a child of `owner`, which frees it at the latest.
  QtSerialTransport(Listener& listener, QObject& owner);
  ~QtSerialTransport() override;
  QtSerialTransport(const QtSerialTransport&) = delete;
  QtSerialTransport& operator=(const QtSerialTransport&) = delete;

  // Opens the device at `path` and sets its framing; why not when it cannot.
  std::optional<Failure> Open(const std::string& path, std::int32_t baud);
  std::optional<Failure> SetBaud(std::int32_t baud);

  void Write(std::string_view bytes) override;
  void Pull(std::size_t room, ReceiveQueue& queue) override;

 private:
  std::optional<Failure> ApplySettings(std::int32_t baud);
  void OnError(QSerialPort::SerialPortError error);

  Listener& listener_;
  // Closed with deleteLater: the device may be dropped from inside one of
  // its own signals.
  QSerialPort* serial_;
};

}  // namespace zmt
