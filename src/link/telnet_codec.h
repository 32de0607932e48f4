#pragma once
// Telnet framing (RFC 854) of the console's client byte stream: the small
// subset a device link needs, written as one state machine so that every
// byte a peer can send has a known, bounded effect.
//
// Outgoing: 0xFF doubled; a CR not followed by LF gets a 0x00 after it until
// we send in BINARY. Incoming: IAC IAC gives 0xFF; CR 0x00 gives CR until the
// peer sends in BINARY; every other command and every subnegotiation is
// removed. Options follow RFC 1143 (we never start a negotiation, so each
// side of an option is only ever off or on): we let the peer do BINARY, ECHO
// and SUPPRESS-GO-AHEAD and do BINARY and TERMINAL-TYPE ourselves; anything
// else is refused. Nothing else is ever enabled, compression included.
//
// Bounds: a subnegotiation costs constant memory however long it runs (only
// its option and first byte are kept); each side of each option gets at most
// kMaxAnswersPerOption answers, after which requests for it are ignored and
// the option stays as it is. So a peer costs a small constant amount of work
// per byte it sends, and the state machine gives the same data and answers
// however the stream is split.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zmt {

class TelnetCodec {
 public:
  static constexpr const char* kTerminalType = "vt100";
  static constexpr int kMaxAnswersPerOption = 16;

  // Decodes bytes from the peer. Data for the application is appended to
  // `data`, answers for the peer to `reply`.
  void Receive(std::string_view bytes, std::string& data, std::string& reply);
  // Frames the application's bytes for the wire, appending them to `wire`.
  void Send(std::string_view bytes, std::string& wire) const;

  bool SendingBinary() const { return us_[kBinary]; }
  bool ReceivingBinary() const { return him_[kBinary]; }

 private:
  static constexpr std::uint8_t kBinary = 0;

  enum class State : std::uint8_t { Data, Iac, Option, Sb, SbIac };

  void Command(std::uint8_t byte);
  void Negotiate(std::uint8_t verb, std::uint8_t option, std::string& reply);
  void SubnegotiationByte(std::uint8_t byte);
  void EndSubnegotiation(std::string& reply);
  bool Answer(std::array<std::uint8_t, 256>& budget, std::uint8_t option);

  State state_ = State::Data;
  std::uint8_t verb_ = 0;      // WILL, WONT, DO or DONT waiting for its option
  bool pendingCr_ = false;     // the last data byte was a CR under the CR NUL rule
  std::uint8_t sbLength_ = 0;  // bytes of the running subnegotiation, up to 3
  std::uint8_t sbOption_ = 0;
  std::uint8_t sbFirst_ = 0;

  std::array<bool, 256> us_{};   // options we perform
  std::array<bool, 256> him_{};  // options the peer performs
  std::array<std::uint8_t, 256> usAnswers_{};
  std::array<std::uint8_t, 256> himAnswers_{};
};

}  // namespace zmt
