#include "link/telnet_codec.h"

#include <cstring>

namespace zmt {
namespace {

constexpr std::uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr std::uint8_t BINARY = 0, ECHO = 1, SGA = 3, TTYPE = 24;
constexpr std::uint8_t TTYPE_IS = 0, TTYPE_SEND = 1;

bool WeLetThePeer(std::uint8_t option) {
  return option == BINARY || option == ECHO || option == SGA;
}
bool WeDo(std::uint8_t option) { return option == BINARY || option == TTYPE; }

void Put(std::string& out, std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  const char bytes[] = {static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)};
  out.append(bytes, sizeof bytes);
}

// The first byte at or after `from` that ends a plain data run: IAC always,
// and CR or NUL while the CR NUL rule applies.
const char* RunEnd(const char* from, const char* end, bool crRule) {
  if (!crRule) {
    const void* iac = std::memchr(from, IAC, static_cast<std::size_t>(end - from));
    return iac ? static_cast<const char*>(iac) : end;
  }
  while (from != end) {
    const auto byte = static_cast<std::uint8_t>(*from);
    if (byte == IAC || byte == '\r' || byte == 0) break;
    ++from;
  }
  return from;
}

}  // namespace

void TelnetCodec::Receive(std::string_view bytes, std::string& data, std::string& reply) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p != end) {
    if (state_ == State::Data) {
      const bool crRule = !him_[BINARY];
      const char* run = RunEnd(p, end, crRule);
      if (run != p) {
        data.append(p, static_cast<std::size_t>(run - p));
        pendingCr_ = false;
        p = run;
        if (p == end) break;
      }
      const auto byte = static_cast<std::uint8_t>(*p++);
      if (byte == IAC) {
        state_ = State::Iac;
      } else if (byte == 0 && pendingCr_) {
        pendingCr_ = false;  // CR NUL stands for CR alone
      } else {
        data += static_cast<char>(byte);
        pendingCr_ = byte == '\r';
      }
      continue;
    }
    const auto byte = static_cast<std::uint8_t>(*p++);
    switch (state_) {
      case State::Iac:
        pendingCr_ = false;
        if (byte == IAC) {
          data += static_cast<char>(IAC);
          state_ = State::Data;
        } else {
          Command(byte);
        }
        break;
      case State::Option:
        Negotiate(verb_, byte, reply);
        state_ = State::Data;
        break;
      case State::Sb:
        if (byte == IAC) {
          state_ = State::SbIac;
        } else {
          SubnegotiationByte(byte);
        }
        break;
      case State::SbIac:
        if (byte == SE) {
          EndSubnegotiation(reply);
          state_ = State::Data;
        } else if (byte == IAC) {
          SubnegotiationByte(IAC);
          state_ = State::Sb;
        } else {
          // A command inside a subnegotiation ends it unfinished: the
          // subnegotiation is dropped and the command taken as it stands,
          // so a missing SE cannot swallow the data that follows.
          Command(byte);
        }
        break;
      case State::Data:
        break;
    }
  }
}

void TelnetCodec::Command(std::uint8_t byte) {
  if (byte == WILL || byte == WONT || byte == DO || byte == DONT) {
    verb_ = byte;
    state_ = State::Option;
  } else if (byte == SB) {
    sbLength_ = 0;
    state_ = State::Sb;
  } else {
    state_ = State::Data;  // NOP, GA, a stray SE and the like carry nothing for us
  }
}

void TelnetCodec::SubnegotiationByte(std::uint8_t byte) {
  // Only the option and the first byte ever matter to us; the rest is
  // counted (up to "more than two") and dropped as it arrives.
  if (sbLength_ == 0) sbOption_ = byte;
  if (sbLength_ == 1) sbFirst_ = byte;
  if (sbLength_ < 3) ++sbLength_;
}

bool TelnetCodec::Answer(std::array<std::uint8_t, 256>& budget, std::uint8_t option) {
  if (budget[option] >= kMaxAnswersPerOption) return false;
  ++budget[option];
  return true;
}

void TelnetCodec::Negotiate(std::uint8_t verb, std::uint8_t option, std::string& reply) {
  // A request for the state already in force gets no answer (RFC 1143), so
  // two peers cannot answer each other for ever; the budget ends a peer
  // that keeps flipping an option on purpose.
  switch (verb) {
    case WILL:
      if (him_[option] || !Answer(himAnswers_, option)) return;
      if (WeLetThePeer(option)) {
        him_[option] = true;
        Put(reply, IAC, DO, option);
      } else {
        Put(reply, IAC, DONT, option);
      }
      return;
    case WONT:
      if (!him_[option] || !Answer(himAnswers_, option)) return;
      him_[option] = false;
      Put(reply, IAC, DONT, option);
      return;
    case DO:
      if (us_[option] || !Answer(usAnswers_, option)) return;
      if (WeDo(option)) {
        us_[option] = true;
        Put(reply, IAC, WILL, option);
      } else {
        Put(reply, IAC, WONT, option);
      }
      return;
    case DONT:
      if (!us_[option] || !Answer(usAnswers_, option)) return;
      us_[option] = false;
      Put(reply, IAC, WONT, option);
      return;
    default:
      return;
  }
}

void TelnetCodec::EndSubnegotiation(std::string& reply) {
  // The only subnegotiation we answer is TERMINAL-TYPE SEND, and only once
  // we have agreed to do TERMINAL-TYPE (RFC 1091).
  const bool ttypeSend = sbLength_ == 2 && sbOption_ == TTYPE && sbFirst_ == TTYPE_SEND;
  if (!ttypeSend || !us_[TTYPE] || !Answer(usAnswers_, TTYPE)) return;
  Put(reply, IAC, SB, TTYPE);
  reply += static_cast<char>(TTYPE_IS);
  reply += kTerminalType;
  reply += static_cast<char>(IAC);
  reply += static_cast<char>(SE);
}

void TelnetCodec::Send(std::string_view bytes, std::string& wire) const {
  const bool crRule = !us_[BINARY];
  wire.reserve(wire.size() + bytes.size() + 8);
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p != end) {
    const char* run = RunEnd(p, end, crRule);
    wire.append(p, static_cast<std::size_t>(run - p));
    if (run == end) break;
    const char byte = *run;
    p = run + 1;
    wire += byte;
    if (static_cast<std::uint8_t>(byte) == IAC) {
      wire += byte;
    } else if (byte == '\r' && (p == end || *p != '\n')) {
      wire += '\0';
    }
  }
}

}  // namespace zmt
