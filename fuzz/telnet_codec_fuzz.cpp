// Any bytes from a peer: the telnet decoder gives the same data and answers
// however the stream is split, never more data than bytes, and never more
// answers than its per-option budget allows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "link/telnet_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view stream(reinterpret_cast<const char*>(bytes), size);

  zmt::TelnetCodec whole;
  std::string data, reply;
  whole.Receive(stream, data, reply);

  zmt::TelnetCodec split;
  std::string splitData, splitReply;
  std::minstd_rand random(zmt::fuzz::InputHash(stream));
  for (std::size_t at = 0; at < size;) {
    const std::size_t n = 1 + random() % 9;
    split.Receive(stream.substr(at, n), splitData, splitReply);
    at += n;
  }
  ZMT_FUZZ_CHECK(splitData == data);
  ZMT_FUZZ_CHECK(splitReply == reply);
  ZMT_FUZZ_CHECK(data.size() <= size);

  // Three bytes an answer, one budget per option and side; TERMINAL-TYPE IS
  // is the one longer answer (11 bytes) and draws on the same budget.
  constexpr std::size_t kBudget = 2 * 256 * zmt::TelnetCodec::kMaxAnswersPerOption;
  ZMT_FUZZ_CHECK(reply.size() <= kBudget * 3 + zmt::TelnetCodec::kMaxAnswersPerOption * 8);

  // What we send is decoded back to exactly what we sent.
  std::string wire;
  whole.Send(stream, wire);
  zmt::TelnetCodec reader;
  std::string back, ignored;
  reader.Receive(wire, back, ignored);
  if (!whole.SendingBinary()) {
    ZMT_FUZZ_CHECK(back == stream);
  }
  return 0;
}
