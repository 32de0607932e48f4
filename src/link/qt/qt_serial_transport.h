#pragma once
// A serial device (QSerialPort) at 8 data bits, no parity, one stop bit and
// no flow control, at the rate the port asks for.
#include <QPointer>
#include <QSerialPort>
#include <cstdint>
#include <optional>
#include <string>

#include "link/port_transport.h"

namespace zmt {

class QtSerialTransport final : public SerialTransport {
 public:
  // The device is a child of `owner`, which frees it at the latest.
  QtSerialTransport(Listener& listener, QObject& owner);
  ~QtSerialTransport() override;
  QtSerialTransport(const QtSerialTransport&) = delete;
  QtSerialTransport& operator=(const QtSerialTransport&) = delete;

  // Opens the device at `path` and sets its framing; why not when it cannot.
  std::optional<Failure> Open(const std::string& path, std::int32_t baud) override;
  std::optional<Failure> SetBaud(std::int32_t baud) override;

  void Write(std::string_view bytes) override;
  void Pull(std::size_t room, ReceiveQueue& queue) override;
  void Close() override;

 private:
  std::optional<Failure> ApplySettings(std::int32_t baud);
  void OnError(QSerialPort::SerialPortError error);

  Listener& listener_;
  // Freed with deleteLater when the transport is; gone already when its
  // owner went first.
  QPointer<QSerialPort> serial_;
};

}  // namespace zmt
