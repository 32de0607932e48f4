#pragma once
// Telnet framing (RFC 854) of a client byte stream, on libtelnet. Outgoing:
// 0xFF doubled, a CR not followed by LF followed by 0x00 until we send in
// BINARY. Incoming: IAC IAC gives 0xFF, CR 0x00 gives CR until the peer
// sends in BINARY; negotiations are removed and answered. libtelnet keeps
// the RFC 1143 option states, so a request for the state already in force
// gets no answer and two peers cannot loop answering each other.
#include <functional>
#include <string>
#include <string_view>

struct telnet_t;
union telnet_event_t;

namespace zmt {

class TelnetCodec {
 public:
  using Sink = std::function<void(std::string_view)>;

  // toNetwork receives framed bytes and negotiation answers; toApplication
  // receives the data bytes from the peer.
  TelnetCodec(Sink toNetwork, Sink toApplication);
  ~TelnetCodec();
  TelnetCodec(const TelnetCodec&) = delete;
  TelnetCodec& operator=(const TelnetCodec&) = delete;

  void Send(std::string_view data);
  void Receive(std::string_view bytes);

  bool SendingBinary() const { return localBinary_; }
  bool ReceivingBinary() const { return remoteBinary_; }

  static constexpr const char* kTerminalType = "vt100";

 private:
  static void OnEvent(telnet_t* telnet, telnet_event_t* event, void* self);
  void Handle(telnet_event_t& event);
  void DeliverData(std::string_view data);

  telnet_t* telnet_ = nullptr;
  Sink toNetwork_;
  Sink toApplication_;
  bool localBinary_ = false;
  bool remoteBinary_ = false;
  bool lastWasCr_ = false;
};

}  // namespace zmt
