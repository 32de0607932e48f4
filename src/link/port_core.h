#pragma once
// The port component without its toolkit: the settings, the rules on
// changing them while open, the open counter that makes a late loss report
// stale, the receive queue and its paced delivery, and the order in which a
// lost link is told (after the bytes that came before its end). A toolkit
// gives it a loop, a handler guard and its transports (PortToolkit); the Qt
// port and the headless port are this core with theirs.
//
// The console's data handler may free the port: what ran the handler
// touches the port no more once it returns. The transport whose call
// brought the bytes goes with the port, inside that call: the memory
// transport allows that, but the Qt devices, the Qt port's children, do
// not, so the Qt port is still not to be freed from inside its handler.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/failure.h"
#include "core/port.h"
#include "link/port_transport.h"
#include "link/receive_queue.h"

namespace zmt {

class PortToolkit {
 public:
  // Runs `work` later, from the event loop.
  virtual void Post(std::function<void()> work) = 0;
  // Runs one of the console's handlers the way the toolkit guards them.
  virtual void RunHandler(const std::function<void()>& handler) = 0;
  // The device file of a COM number ("" when it names none), and the number
  // the operator's texts show for it (0 when the device is named directly).
  virtual std::string SerialPath(int comNumber) const = 0;
  virtual int ShownComNumber(int comNumber) const = 0;
  // A transport not yet opened, telling `listener` what happens on it.
  virtual std::unique_ptr<SerialTransport> MakeSerial(PortTransport::Listener& listener) = 0;
  virtual std::unique_ptr<TcpTransport> MakeTcp(PortTransport::Listener& listener) = 0;

 protected:
  ~PortToolkit() = default;
};

class PortCore : public Port, private PortTransport::Listener {
 public:
  explicit PortCore(PortToolkit& toolkit) : toolkit_(toolkit) {}
  ~PortCore() override;
  PortCore(const PortCore&) = delete;
  PortCore& operator=(const PortCore&) = delete;

  void SetDeviceLayer(DeviceLayer layer) override;
  DeviceLayer GetDeviceLayer() const override { return layer_; }
  void SetComNumber(int comNumber) override;
  void SetBaud(std::int32_t baud) override;
  void SetWsAddress(const std::string& address) override;
  void SetWsPort(const std::string& port) override;
  void SetOpen(bool open) override;
  bool Open() const override { return transport_ != nullptr; }
  void Write(std::string_view bytes) override;
  char ReadChar() override { return received_.ReadChar(); }
  std::size_t ReadInto(std::string& into, std::size_t count) override {
    return received_.ReadInto(into, count);
  }
  void SetOnTriggerAvail(TriggerAvail handler) override { onTriggerAvail_ = std::move(handler); }
  void SetOnLinkLost(LinkLost handler) override { onLinkLost_ = std::move(handler); }

  std::size_t Waiting() const { return received_.Waiting(); }
  std::uint64_t BytesRead() const { return received_.Consumed(); }

 protected:
  // Offers every piece of what the device holds before it returns, without
  // the loop (for measurements).
  void DeliverAllNow();

 private:
  class TransportCall;

  void OpenSerial();
  void OpenTcp();
  // Takes the transport out of the port, ends it, and frees it from the
  // loop: the call that brought the port here may be the transport's own.
  void CloseNow();
  // Ends `ended` now; frees it from the loop once no call of a transport
  // into the port is running (FreeRetired).
  void Dispose(std::unique_ptr<PortTransport> ended);
  void FreeRetired();
  // Raise PortOpenError with the operator's description of the failure.
  [[noreturn]] void FailSerial(const Failure& why) const;
  [[noreturn]] void FailTcp(const Failure& why) const;
  std::string DescribeLoss(LinkLoss::Kind kind, const Failure& why) const;
  // Closes, then tells the console from the event loop: the signal that
  // brought the news may be the transport's own, and a handler may open a box.
  void Lost(LinkLoss::Kind kind, const Failure& why) override;
  void Readable() override;
  void EndLink(LinkLoss::Kind kind, const Failure& why);
  void DeliverWaiting();
  ReceiveQueue::Offer OfferToHandler();
  // Posts through the toolkit, dropping what is due after the port is gone.
  ReceiveQueue::Post PostOnLoop();

  PortToolkit& toolkit_;
  DeviceLayer layer_ = DeviceLayer::dlWinsock;
  int comNumber_ = 0;
  std::int32_t baud_ = 19200;
  std::string address_;
  std::string port_ = "telnet";

  // Opens and the operator's closes: a loss told after either is stale.
  std::uint64_t opens_ = 0;
  // Set while open; serial_ too when the open link is serial, for its rate.
  std::unique_ptr<PortTransport> transport_;
  SerialTransport* serial_ = nullptr;
  // Transports ended while one of them was calling the port: the toolkit
  // goes on using a device after its signal returns, and a box opened inside
  // the signal runs a loop that would free what is posted for freeing, so
  // they wait until the outermost of those calls has returned.
  std::vector<std::unique_ptr<PortTransport>> retired_;
  int transportCalls_ = 0;

  ReceiveQueue received_;
  TriggerAvail onTriggerAvail_;
  LinkLost onLinkLost_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zmt
