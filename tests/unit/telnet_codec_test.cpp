/*
 * Feeds TelnetCodec bytes as if they came from a network and compares what reaches the application
 * with what goes back as answers. Tables cover option negotiation and outgoing framing, and a
 * further table of awkward streams is replayed at different split points. The codec remembers
 * agreed options and half-read sequences between calls, so a test that needs an option on first
 * feeds the request that turns it on. The last tests bound the answers an option can draw and
 * check that random streams decode alike whole and in pieces.
 */
#include "link/telnet_codec.h"

#include <gtest/gtest.h>

#include <random>

#include "support/telnet_streams.h"

namespace zmt {
namespace {

using namespace telnet_bytes;

// Builds from a list because a plain literal would be cut at its first NUL: S({'\r', 0}) is two
// bytes long.
std::string S(std::initializer_list<char> bytes) { return std::string(bytes); }

// Both strings grow over successive calls, so a test sees the total of its reads unless it clears
// them. Codec state carries over as well, which is why independent cases each start with a new
// Peer.
struct Peer {
  TelnetCodec codec;
  std::string sent;      // what the codec put on the network
  std::string received;  // what the codec handed to the application
  void Receive(std::string_view bytes) { codec.Receive(bytes, received, sent); }
  // Returns the wire bytes of this call alone and leaves `sent` untouched, so framed data never
  // mixes with negotiation answers.
  std::string Send(std::string_view bytes) {
    std::string wire;
    codec.Send(bytes, wire);
    return wire;
  }
};

struct Negotiation {
  const char* name;
  std::string before;  // earlier negotiation from the peer, answers ignored
  std::string request;
  std::string answer;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of its
// type.
void PrintTo(const Negotiation& n, std::ostream* os) { *os << n.name; }

class TelnetNegotiation : public ::testing::TestWithParam<Negotiation> {};

TEST_P(TelnetNegotiation, AnswersAsTheTableSays) {
  const Negotiation& n = GetParam();
  Peer peer;
  peer.Receive(n.before);
  // Drops the answers to the set-up; for "wontWhileOn" the earlier DO ECHO would otherwise stand
  // before the expected DONT ECHO.
  peer.sent.clear();
  peer.Receive(n.request);
  EXPECT_EQ(peer.sent, n.answer);
  // Not cleared after the set-up, so this covers both reads: no negotiation byte may show up as
  // data.
  EXPECT_EQ(peer.received, "");
}

// The two directions are judged apart: WILL is answered with DO or DONT, DO with WILL or WONT.
// Echo is accepted from the peer but refused for our side, and the terminal type the other way
// round. The name of each row becomes part of the test name, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, TelnetNegotiation,
    ::testing::Values(
        Negotiation{"willBinary", "", S({IAC, WILL, OPT_BINARY}), S({IAC, DO, OPT_BINARY})},
        Negotiation{"willEcho", "", S({IAC, WILL, OPT_ECHO}), S({IAC, DO, OPT_ECHO})},
        Negotiation{"willSga", "", S({IAC, WILL, OPT_SGA}), S({IAC, DO, OPT_SGA})},
        Negotiation{"willOther", "", S({IAC, WILL, OPT_OTHER}), S({IAC, DONT, OPT_OTHER})},
        Negotiation{"willTtype", "", S({IAC, WILL, OPT_TTYPE}), S({IAC, DONT, OPT_TTYPE})},
        Negotiation{"willCompress2", "", S({IAC, WILL, OPT_COMPRESS2}),
                    S({IAC, DONT, OPT_COMPRESS2})},
        Negotiation{"doBinary", "", S({IAC, DO, OPT_BINARY}), S({IAC, WILL, OPT_BINARY})},
        Negotiation{"doTtype", "", S({IAC, DO, OPT_TTYPE}), S({IAC, WILL, OPT_TTYPE})},
        Negotiation{"doEcho", "", S({IAC, DO, OPT_ECHO}), S({IAC, WONT, OPT_ECHO})},
        Negotiation{"doOther", "", S({IAC, DO, OPT_OTHER}), S({IAC, WONT, OPT_OTHER})},
        Negotiation{"doNewEnviron", "", S({IAC, DO, OPT_NEW_ENVIRON}),
                    S({IAC, WONT, OPT_NEW_ENVIRON})},
        Negotiation{"wontWhileOn", S({IAC, WILL, OPT_ECHO}), S({IAC, WONT, OPT_ECHO}),
                    S({IAC, DONT, OPT_ECHO})},
        Negotiation{"dontWhileOn", S({IAC, DO, OPT_BINARY}), S({IAC, DONT, OPT_BINARY}),
                    S({IAC, WONT, OPT_BINARY})},
        Negotiation{"ttypeSend", S({IAC, DO, OPT_TTYPE}), S({IAC, SB, OPT_TTYPE, 1, IAC, SE}),
                    S({IAC, SB, OPT_TTYPE, 0}) + "vt100" + S({IAC, SE})},
        // RFC 1091: SEND is only asked of a client that agreed to TERMINAL-TYPE.
        Negotiation{"ttypeSendUnagreed", "", S({IAC, SB, OPT_TTYPE, 1, IAC, SE}), ""},
        Negotiation{"ttypeSendWithExtraBytes", S({IAC, DO, OPT_TTYPE}),
                    S({IAC, SB, OPT_TTYPE, 1, 'x', IAC, SE}), ""},
        // Requests for the state already in force get no answer, so a peer
        // that answers every answer cannot start a loop.
        Negotiation{"willAgainWhileOn", S({IAC, WILL, OPT_ECHO}), S({IAC, WILL, OPT_ECHO}), ""},
        Negotiation{"doAgainWhileOn", S({IAC, DO, OPT_BINARY}), S({IAC, DO, OPT_BINARY}), ""},
        Negotiation{"wontWhileOff", "", S({IAC, WONT, OPT_ECHO}), ""},
        Negotiation{"dontWhileOff", "", S({IAC, DONT, OPT_OTHER}), ""}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A CR gets a NUL after it unless LF follows. In a, NUL, CR, CR, LF the first CR is padded, the
// second is left with its LF, and the NUL already in the data passes unchanged. A CR that ends the
// data is padded at once, without waiting for a later Send.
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
      {S({'a', 0, '\r', '\r', '\n'}), S({'a', 0, '\r', 0, '\r', '\n'})},
      {S({'\x5A', '\x13', '\xB7', '\x2C', '\x91', '\x6E', '\xD4', '\x38', '\x0D'}),
       S({'\x5A', '\x13', '\xB7', '\x2C', '\x91', '\x6E', '\xD4', '\x38', '\x0D', 0})},
  };
  for (const auto& c : cases) {
    Peer peer;
    EXPECT_EQ(peer.Send(c.data), c.wire);
  }
}

// DO BINARY from the peer switches our sending side, so the CR goes out bare. IAC is still
// doubled, as it introduces commands in binary mode too.
TEST(TelnetFraming, OnceWeSendInBinaryTheCrRuleStops) {
  Peer peer;
  peer.Receive(S({IAC, DO, OPT_BINARY}));
  EXPECT_EQ(peer.Send(S({'a', '\r', IAC})), S({'a', '\r', IAC, IAC}));
}

// Only a NUL right after a CR is dropped: the one after 'z' stays, and CR LF keeps both bytes. The
// WILL ECHO between 'y' and 'z' leaves no trace in the data.
TEST(TelnetFraming, IncomingIacIacAndCrNulBecomeTheirBytes) {
  Peer peer;
  peer.Receive(S({'S', IAC, IAC, 'S', '\r', 0, '\r', '\n'}));
  peer.Receive(S({'x', '\r'}));  // CR NUL split over two reads
  peer.Receive(S({0, 'y', IAC, WILL, OPT_ECHO, 'z', 0}));
  EXPECT_EQ(peer.received, S({'S', IAC, 'S', '\r', '\r', '\n', 'x', '\r', 'y', 'z', 0}));
}

// WILL BINARY governs the peer's sending side, the counterpart of the DO BINARY that governs ours.
TEST(TelnetFraming, OnceThePeerSendsInBinaryCrNulStays) {
  Peer peer;
  peer.Receive(S({IAC, WILL, OPT_BINARY}));
  peer.Receive(S({'\r', 0}));
  EXPECT_EQ(peer.received, S({'\r', 0}));
}

// Streams that crashed, bloated or confused the library the link used to be
// built on. Each must give exactly the data and answers below.
struct Hostile {
  const char* name;
  std::string stream;
  std::string data;
  std::string answers;
};

void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }

class TelnetHostilePeer : public ::testing::TestWithParam<Hostile> {};

TEST_P(TelnetHostilePeer, GivesTheSameDataAndAnswersHoweverSplit) {
  const Hostile& h = GetParam();
  Peer whole;
  whole.Receive(h.stream);
  EXPECT_EQ(whole.received, h.data);
  EXPECT_EQ(whole.sent, h.answers);
  // Every single split point, and byte by byte.
  for (std::size_t at = 0; at <= std::min<std::size_t>(h.stream.size(), 64); ++at) {
    // Split points stop at offset 64, so a long stream is not replayed once for each of its bytes.
    // At offset 0 the first read is empty and must change nothing.
    Peer split;
    split.Receive(std::string_view(h.stream).substr(0, at));
    split.Receive(std::string_view(h.stream).substr(at));
    ASSERT_EQ(split.received, h.data) << "split at " << at;
    ASSERT_EQ(split.sent, h.answers) << "split at " << at;
  }
  Peer bytewise;
  // The view points at the loop variable and is valid only during this call.
  for (char c : h.stream) bytewise.Receive(std::string_view(&c, 1));
  EXPECT_EQ(bytewise.received, h.data);
  EXPECT_EQ(bytewise.sent, h.answers);
}

// In "subnegotiationEndedByWill" the IAC WILL breaks off the open subnegotiation and is itself
// obeyed: 'q' is lost, 'a' and 'b' arrive, and DO ECHO goes back. A doubled IAC inside a
// subnegotiation does not end it; only the IAC SE after it does.
INSTANTIATE_TEST_SUITE_P(
    Regressions, TelnetHostilePeer,
    ::testing::Values(
        // IAC SB COMPRESS2 IAC SE and a zlib block: compression was never
        // agreed, so the block is plain data.
        Hostile{"unrequestedCompress2", hostile::kCompressThenEnviron,
                hostile::kCompressThenEnvironData, ""},
        Hostile{"environThenData", hostile::kEnvironSplit, "abc", ""},
        Hostile{"endlessSubnegotiation", hostile::EndlessSubnegotiation(100000), "before after",
                ""},
        Hostile{"compressedStream", hostile::CompressedStream() + "after",
                hostile::ZlibBomb() + "after", ""},
        Hostile{"commandsBetweenCrAndNul", S({'a', '\r', IAC, NOP, 0, 'b'}), S({'a', '\r', 0, 'b'}),
                ""},
        Hostile{"subnegotiationEndedByWill",
                S({'a', IAC, SB, OPT_TTYPE, 'q', IAC, WILL, OPT_ECHO, 'b'}), "ab",
                S({IAC, DO, OPT_ECHO})},
        Hostile{"iacIacInsideSubnegotiation", S({IAC, SB, OPT_OTHER, IAC, IAC, IAC, SE, 'x'}), "x",
                ""},
        Hostile{"strayCommands", S({'a', IAC, NOP, IAC, SE, IAC, GA, IAC, '\x10', 'b'}), "ab", ""}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(TelnetBounds, APeerFlippingAnOptionGetsABoundedNumberOfAnswers) {
  Peer peer;
  peer.Receive(hostile::OptionFlipper(100000));
  // Each answer is three bytes: IAC, the verb and the option.
  const std::size_t answers = peer.sent.size() / 3;
  EXPECT_LE(answers, 2u * TelnetCodec::kMaxAnswersPerOption);
  EXPECT_GE(answers, 4u);  // a real negotiation still gets its answers
  // Past the budget the option stays as it is, whatever is asked.
  const bool binary = peer.codec.SendingBinary();
  peer.sent.clear();
  // Asks for the opposite of the current state. A request for the state already in force gets no
  // answer anyway, so silence there would prove nothing about the budget.
  peer.Receive(S({IAC, binary ? DONT : DO, OPT_BINARY}));
  EXPECT_EQ(peer.sent, "");
  EXPECT_EQ(peer.codec.SendingBinary(), binary);
}

TEST(TelnetBounds, EveryOptionHasItsOwnBudget) {
  Peer peer;
  // This option is refused each time, so a repeated WILL never asks for a state already in force.
  for (int i = 0; i < 1000; ++i) peer.Receive(S({IAC, WILL, OPT_OTHER}));
  peer.sent.clear();
  peer.Receive(S({IAC, WILL, OPT_ECHO}));
  EXPECT_EQ(peer.sent, S({IAC, DO, OPT_ECHO}));
}

// The property the fuzz target checks at scale, here on streams rich in the
// bytes that matter, so a regression shows in the ordinary test run.
TEST(TelnetChunking, RandomStreamsGiveTheSameResultAtRandomSplits) {
  // The fixed seed gives the same streams and splits on every run, so the round number in a
  // failure is enough to find the case again.
  std::mt19937 random(12345);
  for (int round = 0; round < 500; ++round) {
    const std::string stream = telnet_streams::Random(random, 1 + random() % 300);
    Peer whole;
    whole.Receive(stream);
    Peer split;
    std::size_t at = 0;
    while (at < stream.size()) {
      const std::size_t n = 1 + random() % 17;
      // substr shortens the last piece: with 20 bytes and two pieces of 17, the second holds 3
      // bytes, and `at` reaches 34 and ends the loop.
      split.Receive(std::string_view(stream).substr(at, n));
      at += n;
    }
    // The whole read is the reference here, so this shows that splits do not matter, not that the
    // decoding itself is right; the tables above do that.
    ASSERT_EQ(split.received, whole.received) << "round " << round;
    ASSERT_EQ(split.sent, whole.sent) << "round " << round;
    // Decoding may drop bytes but never add any, so nothing a peer sends can grow on its way to
    // the application.
    ASSERT_LE(whole.received.size(), stream.size());
  }
}

}  // namespace
}  // namespace zmt
