#pragma once
// The port as the session sees it: every call goes to the real port, and
// opens, closes, writes and the answer lines read are told to the observers.
// The received bytes are cut into lines on a copy of the reader's buffer,
// by the reader's own rule, so the observers see the lines the reader sees.
#include <functional>
#include <optional>
#include <string>

#include "core/console_state.h"
#include "core/port.h"
#include "session/session_observer.h"

namespace zmt {

class ObservedPort : public Port {
 public:
  // The access code in use, read at each write: the request that carries it
  // is told by its address alone.
  using AccessCodeSource = std::function<std::optional<AccessCode>()>;
  // The device a COM number opens.
  using SerialPath = std::function<std::string(int comNumber)>;

  ObservedPort(Port& inner, const SessionObservers& observers, AccessCodeSource accessCode,
               SerialPath serialPath);

  void SetDeviceLayer(DeviceLayer layer) override { inner_.SetDeviceLayer(layer); }
  DeviceLayer GetDeviceLayer() const override { return inner_.GetDeviceLayer(); }
  void SetComNumber(int comNumber) override;
  void SetBaud(std::int32_t baud) override { inner_.SetBaud(baud); }
  void SetWsAddress(const std::string& address) override;
  void SetWsPort(const std::string& port) override;

  void SetOpen(bool open) override;
  bool Open() const override { return inner_.Open(); }

  void Write(std::string_view bytes) override;
  char ReadChar() override;
  std::size_t ReadInto(std::string& into, std::size_t count) override;

  void SetOnTriggerAvail(TriggerAvail handler) override;
  void SetOnLinkLost(LinkLost handler) override;

  // "tcp:HOST:PORT" or "serial:PATH", as the port is set now.
  std::string Device() const;

 private:
  void TellLines();

  Port& inner_;
  const SessionObservers& observers_;
  AccessCodeSource accessCode_;
  SerialPath serialPath_;
  int comNumber_ = 1;
  std::string address_;
  std::string tcpPort_;
  std::string read_;  // what the handler read in this event
  std::string rx_;    // the copy of the reader's buffer
};

}  // namespace zmt
