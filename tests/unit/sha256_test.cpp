// SHA-256 against the published test vectors, whole and in pieces.
#include "core/sha256.h"

#include <gtest/gtest.h>

#include "support/printed_name.h"

namespace zmt {
namespace {

struct Vector {
  std::string input;
  const char* digest;
};

void PrintTo(const Vector& row, std::ostream* os) {
  *os << row.input.size() << " bytes " << row.input.substr(0, 24);
}

class Sha256Vectors : public ::testing::TestWithParam<Vector> {};

TEST_P(Sha256Vectors, GiveThePublishedDigest) {
  EXPECT_EQ(Sha256Hex(GetParam().input), GetParam().digest);
}

// However the text comes in pieces (a piece across a block's end, one byte
// at a time), the digest is the same.
TEST_P(Sha256Vectors, GiveTheSameDigestInPieces) {
  const std::string& input = GetParam().input;
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{63}}) {
    Sha256 hash;
    for (std::size_t at = 0; at < input.size(); at += piece) {
      hash.Add(std::string_view(input).substr(at, piece));
    }
    std::string hex;
    for (const std::uint8_t byte : hash.Finish()) {
      static constexpr char kHex[] = "0123456789abcdef";
      hex += kHex[byte >> 4];
      hex += kHex[byte & 0xF];
    }
    EXPECT_EQ(hex, GetParam().digest) << "pieces of " << piece;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Published, Sha256Vectors,
    ::testing::Values(
        Vector{"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        Vector{"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the block, a second one follows.
        Vector{"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
               "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        Vector{"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopq"
               "klmnopqrlmnopqrsmnopqrstnopqrstu",
               "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        Vector{std::string(1000000, 'a'),
               "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // 64 bytes exactly: padding takes a block of its own.
        Vector{std::string(64, 'a'),
               "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"}),
    test_support::PrintedName());

}  // namespace
}  // namespace zmt
