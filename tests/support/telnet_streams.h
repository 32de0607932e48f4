#pragma once
// Telnet byte streams for tests: the protocol's byte values, streams from
// hostile peers, and random streams rich in the bytes that matter.
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

#include "support/fixtures.h"

namespace zmt {

namespace telnet_bytes {
constexpr char IAC = '\xFF', DONT = '\xFE', DO = '\xFD', WONT = '\xFC', WILL = '\xFB', SB = '\xFA',
               GA = '\xF9', NOP = '\xF1', SE = '\xF0';
// Options, prefixed: termios.h defines ECHO as a macro.
constexpr char OPT_BINARY = 0, OPT_ECHO = 1, OPT_SGA = 3, OPT_TTYPE = 24, OPT_NEW_ENVIRON = 39,
               OPT_COMPRESS2 = 86, OPT_OTHER = 99;
}  // namespace telnet_bytes

namespace hostile {

// IAC SB COMPRESS2 IAC SE: how a peer switches on MCCP2 compression.
inline const std::string kCompress2Start("\xFF\xFA\x56\xFF\xF0", 5);

// 25 bytes that killed the console: unrequested compression, then a zlib
// block holding IAC SB NEW-ENVIRON IS IAC SE, and one more byte.
inline const std::string kCompressThenEnviron(
    "\xFF\xFA\x56\xFF\xF0\x78\xDA\xFA\xFF\x4B\x9D\xE1\xFF\x87\x8C\xD4\x9C\x9C\x7C\x00\x00\x00\x00"
    "\xFF"
    "\xFF",
    25);
// What those bytes carry as data once nothing is decompressed: the block
// itself, less the two stray IAC commands, and the doubled IAC as 0xFF.
inline const std::string kCompressThenEnvironData(
    "\x78\xDA\xFA\x9D\xE1\x8C\xD4\x9C\x9C\x7C\x00\x00\x00\x00\xFF", 15);

// "a", IAC SB NEW-ENVIRON IS, IAC NOP, "bc": the "b" used to vanish.
inline const std::string kEnvironSplit("a\xFF\xFA\x27\x00\xFF\xF1\x62\x63", 9);

// A subnegotiation of `length` bytes between two runs of data.
inline std::string EndlessSubnegotiation(std::size_t length) {
  std::string s = "before \xFF\xFA\x18";
  s.append(length, 'x');
  return s + "\xFF\xF0" + "after";
}

// One burst of DO, DONT, DO BINARY, then the peer acknowledging every change
// by asking for the opposite, `rounds` times.
inline std::string OptionFlipper(int rounds) {
  std::string s("\xFF\xFD\x00\xFF\xFE\x00\xFF\xFD\x00", 9);
  for (int i = 0; i < rounds; ++i)
    s += i % 2 ? std::string("\xFF\xFD\x00", 3) : std::string("\xFF\xFE\x00", 3);
  return s;
}

// 97 KB of zlib that inflate to 100 MB of zeros.
inline std::string ZlibBomb() {
  std::ifstream in(test_support::FixturePath("telnet/zlib_100mb_of_zeros.z"), std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture zlib_100mb_of_zeros.z");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The bomb sent after IAC SB COMPRESS2 IAC SE, with 0xFF doubled as a
// sender of plain data would, so that the data it carries is the bomb itself.
inline std::string CompressedStream() {
  std::string s = kCompress2Start;
  for (char c : ZlibBomb()) {
    s += c;
    if (c == '\xFF') s += c;
  }
  return s;
}

}  // namespace hostile

namespace telnet_streams {

// Random bytes, a third of them drawn from IAC, the commands, CR, LF, NUL and
// the options we treat specially, so that the state machine is exercised.
inline std::string Random(std::mt19937& random, std::size_t size) {
  static const char kSpecial[] = {'\xFF', '\xFE', '\xFD', '\xFC', '\xFB', '\xFA', '\xF0', '\xF1',
                                  '\r',   '\n',   '\0',   '\x01', '\x03', '\x18', '\x56'};
  std::string s(size, '\0');
  for (char& c : s) {
    c = random() % 3 == 0 ? kSpecial[random() % sizeof kSpecial]
                          : static_cast<char>(random() & 0xFF);
  }
  return s;
}

}  // namespace telnet_streams

}  // namespace zmt
