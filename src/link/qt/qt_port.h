#pragma once
// The port component on Qt: its settings, and while open one transport, a
// serial device or a TCP connection with telnet framing. Received bytes are
// handed to the OnTriggerAvail handler on the GUI thread, through the
// handler guard.
#include <QObject>
#include <memory>
#include <string>

#include "core/failure.h"
#include "core/port.h"
#include "event/handler_guard.h"
#include "link/qt/qt_serial_transport.h"
#include "link/qt/qt_transport.h"
#include "link/receive_queue.h"
#include "link/serial_devices.h"

namespace zmt {

class QtPort : public QObject, public Port, private QtTransport::Listener {
 public:
  QtPort(HandlerGuard& guard, SerialDevices devices, QObject* parent = nullptr);
  ~QtPort() override;

  void SetDeviceLayer(DeviceLayer layer) override;
  DeviceLayer GetDeviceLayer() const override { return layer_; }
  void SetComNumber(int comNumber) override;
  void SetBaud(std::int32_t baud) override;
  void SetWsAddress(const std::string& address) override;
  void SetWsPort(const std::string& port) override;
  void SetOpen(bool open) override;
  bool Open() const override { return transport_ != nullptr; }
  void Write(std::string_view bytes) override;
  char ReadChar() override;
  std::size_t ReadInto(std::string& into, std::size_t count) override;
  void SetOnTriggerAvail(TriggerAvail handler) override { onTriggerAvail_ = std::move(handler); }
  void SetOnLinkLost(LinkLost handler) override { onLinkLost_ = std::move(handler); }

  // The device file of each COM number.
  const SerialDevices& Devices() const { return devices_; }
  std::size_t Waiting() const { return received_.Waiting(); }
  std::uint64_t BytesRead() const { return received_.Consumed(); }

 private:
  void OpenSerial();
  void OpenTcp();
  void CloseNow();
  // Raise PortOpenError with the operator's description of the failure.
  [[noreturn]] void FailSerial(const Failure& why) const;
  [[noreturn]] void FailTcp(const Failure& why) const;
  // Closes, then tells the console from the event loop: the signal that
  // brought the news may be the transport's own, and a handler may open a box.
  void Lost(LinkLoss::Kind kind, const Failure& why) override;
  void Readable() override;
  ReceiveQueue::Post PostOnLoop();
  QtTransport::Listener& AsListener() { return *this; }

  HandlerGuard& guard_;
  SerialDevices devices_;
  DeviceLayer layer_ = DeviceLayer::dlWinsock;
  int comNumber_ = 0;
  std::int32_t baud_ = 19200;
  std::string address_;
  std::string port_ = "telnet";

  // Opens and the operator's closes: a loss told after either is stale.
  std::uint64_t opens_ = 0;
  // Set while open; serial_ too when the open link is serial, for its rate.
  std::unique_ptr<QtTransport> transport_;
  QtSerialTransport* serial_ = nullptr;

  ReceiveQueue received_;
  TriggerAvail onTriggerAvail_;
  LinkLost onLinkLost_;
};

}  // namespace zmt
