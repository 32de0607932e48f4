#pragma once
// The port component on Qt: a serial port (QSerialPort) or a TCP client
// connection with telnet framing (QTcpSocket). Received bytes are handed to
// the OnTriggerAvail handler on the GUI thread, through the handler guard.
#include <QAbstractSocket>
#include <QHostAddress>
#include <QObject>
#include <QSerialPort>
#include <memory>
#include <string>

#include "core/failure.h"
#include "core/port.h"
#include "event/handler_guard.h"
#include "link/receive_queue.h"
#include "link/serial_devices.h"
#include "link/tcp_port_name.h"
#include "link/telnet_codec.h"

class QTcpSocket;

namespace zmt {

class QtPort : public QObject, public Port {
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
  bool Open() const override { return open_; }
  void Write(std::string_view bytes) override;
  char ReadChar() override;
  std::size_t ReadInto(std::string& into, std::size_t count) override;
  void SetOnTriggerAvail(TriggerAvail handler) override { onTriggerAvail_ = std::move(handler); }
  void SetOnLinkLost(LinkLost handler) override { onLinkLost_ = std::move(handler); }

  bool Connected() const { return connected_; }
  std::size_t Waiting() const { return received_.Waiting(); }
  std::uint64_t BytesRead() const { return received_.Consumed(); }

 private:
  void OpenSerial();
  void OpenTcp();
  void CloseNow();
  void ApplySerialSettings();
  void SendToNetwork(std::string_view bytes);
  void OnSocketError(QAbstractSocket::SocketError error);
  // Raise PortOpenError with the operator's description of the failure.
  [[noreturn]] void FailSerial(FailureKind kind, const std::string& path,
                               const std::string& systemText = "") const;
  [[noreturn]] void FailTcp(FailureKind kind, const std::string& systemText = "") const;
  // Takes up to `room` bytes from the open device into the receive queue.
  void Pull(std::size_t room);
  void DeliverWaiting();
  // Closes, then tells the console from the event loop: the signal that
  // brought the news may be the port's own, and a handler may open a box.
  void Lose(LinkLoss::Kind kind, const Failure& why);

  HandlerGuard& guard_;
  SerialDevices devices_;
  DeviceLayer layer_ = DeviceLayer::dlWinsock;
  int comNumber_ = 0;
  std::int32_t baud_ = 19200;
  std::string address_;
  std::string port_ = "telnet";

  bool open_ = false;
  std::uint64_t opens_ = 0;  // a loss reported after a new open is stale
  DeviceLayer openLayer_ = DeviceLayer::dlWinsock;
  QSerialPort* serial_ = nullptr;
  QTcpSocket* socket_ = nullptr;
  std::unique_ptr<TelnetCodec> telnet_;
  bool connected_ = false;
  bool connectFailed_ = false;
  std::string waitingOut_;  // written before the connection is up

  ReceiveQueue received_;
  TriggerAvail onTriggerAvail_;
  LinkLost onLinkLost_;
};

}  // namespace zmt
