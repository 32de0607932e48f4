#pragma once
// SHA-256 (FIPS 180-4), for naming a plan by its exact text: two stations
// that ran the same bytes give the same name, whatever the plan calls itself.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zmt {

class Sha256 {
 public:
  Sha256();
  // Any number of pieces; the digest is that of their concatenation.
  void Add(std::string_view bytes);
  // The digest; the object is spent afterwards.
  std::array<std::uint8_t, 32> Finish();

 private:
  void Block(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t length_ = 0;  // bytes
};

// The digest of `bytes` as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

}  // namespace zmt
