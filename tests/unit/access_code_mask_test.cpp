// The access code found in what a device sends back, for codes that hold
// the framing's own bytes (0, CR, LF) and for every split of the bytes.
#include "protocol/access_code_mask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/service_frame.h"
#include "support/printed_name.h"

namespace zmt {
namespace {

AccessCode Code(const std::string& hex) { return *ParseAccessCode(hex); }

// The stream's bytes (byte 0 already dropped) with each masked one as '#',
// as far as they are known, fed in pieces of `piece` bytes.
std::string Masked(const AccessCode& code, const std::string& kept, std::size_t piece) {
  AccessCodeMask mask(code);
  std::string shown;
  std::uint64_t told = 0;
  const auto tell = [&] {
    const std::uint64_t decided = mask.Decided();
    const std::vector<bool> marks = mask.Marks(told, static_cast<std::size_t>(decided - told));
    for (std::size_t i = 0; i < marks.size(); ++i) shown += marks[i] ? '#' : kept[told + i];
    told = decided;
    mask.Forget(told);
  };
  for (std::size_t at = 0; at < kept.size(); at += piece) {
    mask.Feed(std::string_view(kept).substr(at, piece));
    EXPECT_LE(mask.Received() - mask.Decided(), 7u) << "at most the code less one byte waits";
    // What the answer reader asks of a line's end, asked at the newest byte.
    EXPECT_EQ(mask.MatchedBefore(mask.Received()), mask.Received() - mask.Decided());
    tell();
  }
  mask.End();
  tell();
  return shown;
}

struct MaskCase {
  const char* name;
  const char* code;  // 16 hexadecimal digits
  std::string kept;  // what lines are cut from
  std::string shown;
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class Masks : public ::testing::TestWithParam<MaskCase> {};

TEST_P(Masks, TheCodeIsMaskedHoweverTheBytesAreSplit) {
  const MaskCase& c = GetParam();
  for (std::size_t piece = 1; piece <= c.kept.size() + 1; ++piece) {
    EXPECT_EQ(Masked(Code(c.code), c.kept, piece), c.shown) << "pieces of " << piece;
  }
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Table, Masks,
    ::testing::Values(
        // The default code echoed with address 0 (dropped), then SS.
        MaskCase{"echoThenConfirmation", "5A13B72C916ED438",
                 "\x5A\x13\xB7\x2C\x91\x6E\xD4\x38SS\r\n"s, "########SS\r\n"},
        MaskCase{"echoWithinAnAnswer", "5A13B72C916ED438",
                 "OK\x5A\x13\xB7\x2C\x91\x6E\xD4\x38\x07\r\n"s, "OK########\x07\r\n"s},
        MaskCase{"aPrefixAloneIsNoCode", "5A13B72C916ED438",
                 "\x5A\x13\xB7\x2C\x91\x6E\xD4\r\n\x5A"s, "\x5A\x13\xB7\x2C\x91\x6E\xD4\r\n\x5A"s},
        MaskCase{"twiceInARow", "5A13B72C916ED438",
                 "\x5A\x13\xB7\x2C\x91\x6E\xD4\x38\x5A\x13\xB7\x2C\x91\x6E\xD4\x38"s,
                 "################"},
        // Occurrences that overlap are each masked.
        MaskCase{"overlapping", "4141414141414141", "AAAAAAAAAB", "#########B"},
        MaskCase{"aFalseStartInsideOne", "4141414141414142", "AAAAAAAAAAB\r\n", "AAA########\r\n"},
        // A code with CR LF is split over two lines by the framing.
        MaskCase{"crLfInTheCode", "41420D0A43444546", "xAB\r\nCDEFy\r\n", "x########y\r\n"},
        MaskCase{"crLfCodeNotCompleted", "41420D0A43444546", "xAB\r\nCDE\r\n", "xAB\r\nCDE\r\n"},
        // Byte 0 never reaches a line: what is looked for is the code without it.
        MaskCase{"zerosInTheCode", "5A00B700916E0038", "Z\xB7\x91n8!"s, "#####!"},
        MaskCase{"zerosOnly", "0000000000000000", "\r\n\r\nAB", "\r\n\r\nAB"},
        MaskCase{"nothingLikeIt", "5A13B72C916ED438", "VER 1.0\r\n", "VER 1.0\r\n"}),
    test_support::PrintedName());

}  // namespace
}  // namespace zmt
