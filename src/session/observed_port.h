#pragma once
// The port as the session sees it: every call goes to the real port, and
// opens, closes, writes and the answer lines read are told to the observers.
// The received bytes are cut into lines on a copy of the reader's buffer,
// by the reader's own rule, so the observers see the lines the reader sees.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/console_state.h"
#include "core/port.h"
#include "protocol/access_code_mask.h"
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
  // Lines still waiting are told: no more bytes come. The handlers it set on
  // the inner port are taken back, so the inner port must still stand: its
  // owner ends this wrapper first.
  ~ObservedPort() override;
  ObservedPort(const ObservedPort&) = delete;
  ObservedPort& operator=(const ObservedPort&) = delete;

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
  // Cuts what was read into lines and tells those whose every byte is
  // known to be, or not to be, the access code's; `end`: no more bytes come
  // (the link or the port ends), so every line goes.
  void TellLines(bool end);
  void TellLinkEnded(LinkEnd why, const std::string& detail);
  // Fixes the mask with the code in use once the first bytes are read, so
  // that telling them later (at the end too) reads no source.
  void MaskFromHere();

  Port& inner_;
  const SessionObservers& observers_;
  AccessCodeSource accessCode_;
  SerialPath serialPath_;
  int comNumber_ = 1;
  std::string address_;
  std::string tcpPort_;
  std::string read_;  // what the handler read in this event
  std::string rx_;    // the copy of the reader's buffer
  // Made at the first bytes read, with the code then in use (the settings
  // are read before the link can open).
  std::unique_ptr<AccessCodeMask> mask_;
  struct HeldLine {
    std::string raw;
    std::uint64_t at;  // stream position of its first byte
  };
  std::deque<HeldLine> held_;
  // What this wrapper set on the inner port, to take back when it goes.
  bool setOnTriggerAvail_ = false;
  bool setOnLinkLost_ = false;
};

}  // namespace zmt
