/*
 * Lets code that drives a Port run without a device. Setters only store their values, SetOpen
 * decides whether Write is accepted, and ReadChar drains the bytes a test puts in incoming.
 * Nothing here calls onTriggerAvail, so the test fills incoming first and then calls the handler
 * itself.
 */
#pragma once
// A port component in memory: records what is written and which settings
// were made, and can be told to refuse an open.
#include <deque>
#include <string>
#include <vector>

#include "core/port.h"
#include "core/errors.h"

namespace zmt::testing {

class FakePort : public Port {
 public:
  void SetDeviceLayer(DeviceLayer layer) override {
    if (!open_) layer_ = layer;
  }
  DeviceLayer GetDeviceLayer() const override { return layer_; }
  void SetComNumber(int n) override { comNumber = n; }
  void SetBaud(std::int32_t b) override { baud = b; }
  void SetWsAddress(const std::string& a) override { address = a; }
  void SetWsPort(const std::string& p) override { port = p; }
  void SetOpen(bool open) override {
    // Asking for the current state does nothing, so opens and closes count real changes: open,
    // open, close gives 1 and 1.
    if (open == open_) return;
    const bool namesNoPort = layer_ == DeviceLayer::dlWin32 && (comNumber < 1 || comNumber > 4);
    // Thrown before any state changes, so a refused open leaves the port closed and uncounted. On
    // dlWin32, COM 4 opens and COM 5 is refused.
    if (open && (failOpen || namesNoPort)) throw PortOpenError("refused");
    open_ = open;
    (open ? opens : closes)++;
  }
  bool Open() const override { return open_; }
  void Write(std::string_view bytes) override {
    if (!open_) throw PortNotOpenError();
    written.emplace_back(bytes);
  }
  char ReadChar() override {
    // An empty queue reads as a zero byte, indistinguishable from a zero that was queued.
    if (incoming.empty()) return '\0';
    const char c = incoming.front();
    incoming.pop_front();
    return c;
  }
  void SetOnTriggerAvail(TriggerAvail handler) override { onTriggerAvail = std::move(handler); }

  DeviceLayer layer_ = DeviceLayer::dlWinsock;
  int comNumber = 0;
  std::int32_t baud = 0;
  std::string address;
  std::string port;
  bool failOpen = false;
  int opens = 0;
  int closes = 0;
  std::vector<std::string> written;
  std::deque<char> incoming;
  TriggerAvail onTriggerAvail;

 private:
  bool open_ = false;
};

}  // namespace zmt::testing
