#include "link/telnet_codec.h"

#include <gtest/gtest.h>

namespace zmt {
namespace {

constexpr char IAC = '\xFF', DONT = '\xFE', DO = '\xFD', WONT = '\xFC', WILL = '\xFB', SB = '\xFA',
               SE = '\xF0';
constexpr char BINARY = 0, ECHO = 1, SGA = 3, TTYPE = 24, OTHER = 99;

std::string S(std::initializer_list<char> bytes) { return std::string(bytes); }

struct Peer {
  std::string sent;      // what the codec put on the network
  std::string received;  // what the codec handed to the application
  TelnetCodec codec{[this](std::string_view b) { sent.append(b); },
                    [this](std::string_view b) { received.append(b); }};
};

struct Negotiation {
  const char* name;
  std::string before;  // earlier negotiation from the peer, answers ignored
  std::string request;
  std::string answer;
};

void PrintTo(const Negotiation& n, std::ostream* os) { *os << n.name; }

class TelnetNegotiation : public ::testing::TestWithParam<Negotiation> {};

TEST_P(TelnetNegotiation, AnswersAsTheTableSays) {
  const Negotiation& n = GetParam();
  Peer peer;
  peer.codec.Receive(n.before);
  peer.sent.clear();
  peer.codec.Receive(n.request);
  EXPECT_EQ(peer.sent, n.answer);
  EXPECT_EQ(peer.received, "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, TelnetNegotiation,
    ::testing::Values(
        Negotiation{"willBinary", "", S({IAC, WILL, BINARY}), S({IAC, DO, BINARY})},
        Negotiation{"willEcho", "", S({IAC, WILL, ECHO}), S({IAC, DO, ECHO})},
        Negotiation{"willSga", "", S({IAC, WILL, SGA}), S({IAC, DO, SGA})},
        Negotiation{"willOther", "", S({IAC, WILL, OTHER}), S({IAC, DONT, OTHER})},
        Negotiation{"willTtype", "", S({IAC, WILL, TTYPE}), S({IAC, DONT, TTYPE})},
        Negotiation{"doBinary", "", S({IAC, DO, BINARY}), S({IAC, WILL, BINARY})},
        Negotiation{"doTtype", "", S({IAC, DO, TTYPE}), S({IAC, WILL, TTYPE})},
        Negotiation{"doEcho", "", S({IAC, DO, ECHO}), S({IAC, WONT, ECHO})},
        Negotiation{"doOther", "", S({IAC, DO, OTHER}), S({IAC, WONT, OTHER})},
        Negotiation{"wontWhileOn", S({IAC, WILL, ECHO}), S({IAC, WONT, ECHO}), S({IAC, DONT, ECHO})},
        Negotiation{"dontWhileOn", S({IAC, DO, BINARY}), S({IAC, DONT, BINARY}), S({IAC, WONT, BINARY})},
        Negotiation{"ttypeSend", S({IAC, DO, TTYPE}), S({IAC, SB, TTYPE, 1, IAC, SE}),
                    S({IAC, SB, TTYPE, 0}) + "vt100" + S({IAC, SE})},
        // Requests for the state already in force get no answer, so a peer
        // that answers every answer cannot start a loop.
        Negotiation{"willAgainWhileOn", S({IAC, WILL, ECHO}), S({IAC, WILL, ECHO}), ""},
        Negotiation{"doAgainWhileOn", S({IAC, DO, BINARY}), S({IAC, DO, BINARY}), ""},
        Negotiation{"wontWhileOff", "", S({IAC, WONT, ECHO}), ""},
        Negotiation{"dontWhileOff", "", S({IAC, DONT, OTHER}), ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TelnetFraming, OutgoingDoublesIacAndPadsALoneCr) {
  const struct {
    std::string data;
    std::string wire;
  } cases[] = {
      {":ADC2;", ":ADC2;"},
      {S({'a', IAC, 'b'}), S({'a', IAC, IAC, 'b'})},
      {"a\rb", S({'a', '\r', 0, 'b'})},
      {"a\r\n", "a\r\n"},
      {"\r", S({'\r', 0})},
      {"\n\r", S({'\n', '\r', 0})},
      {S({'\x5A', '\x13', '\xB7', '\x2C', '\x91', '\x6E', '\xD4', '\x38', '\x0D'}),
       S({'\x5A', '\x13', '\xB7', '\x2C', '\x91', '\x6E', '\xD4', '\x38', '\x0D', 0})},
  };
  for (const auto& c : cases) {
    Peer peer;
    peer.codec.Send(c.data);
    EXPECT_EQ(peer.sent, c.wire);
  }
}

TEST(TelnetFraming, OnceWeSendInBinaryTheCrRuleStops) {
  Peer peer;
  peer.codec.Receive(S({IAC, DO, BINARY}));
  peer.sent.clear();
  peer.codec.Send(S({'a', '\r', IAC}));
  EXPECT_EQ(peer.sent, S({'a', '\r', IAC, IAC}));
}

TEST(TelnetFraming, IncomingIacIacAndCrNulBecomeTheirBytes) {
  Peer peer;
  peer.codec.Receive(S({'S', IAC, IAC, 'S', '\r', 0, '\r', '\n'}));
  peer.codec.Receive(S({'x', '\r'}));  // CR NUL split over two reads
  peer.codec.Receive(S({0, 'y', IAC, WILL, ECHO, 'z'}));
  EXPECT_EQ(peer.received, S({'S', IAC, 'S', '\r', '\r', '\n', 'x', '\r', 'y', 'z'}));
}

TEST(TelnetFraming, OnceThePeerSendsInBinaryCrNulStays) {
  Peer peer;
  peer.codec.Receive(S({IAC, WILL, BINARY}));
  peer.codec.Receive(S({'\r', 0}));
  EXPECT_EQ(peer.received, S({'\r', 0}));
}

}  // namespace
}  // namespace zmt
