// Any code and any bytes from a device: the access code's marks are those
// of a plain search over the whole stream, whatever the reads, and no more
// than the code's length less one byte ever waits undecided.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "protocol/access_code_mask.h"

namespace {

std::vector<bool> Reference(const std::string& pattern, std::string_view kept) {
  std::vector<bool> marks(kept.size(), false);
  if (pattern.empty()) return marks;
  for (std::size_t at = 0; at + pattern.size() <= kept.size(); ++at) {
    if (kept.substr(at, pattern.size()) != pattern) continue;
    for (std::size_t i = 0; i < pattern.size(); ++i) marks[at + i] = true;
  }
  return marks;
}

// Marks as a reader sees them: each read's decided bytes, then forgotten.
std::vector<bool> Streamed(const zmt::AccessCode& code, std::string_view kept,
                           std::uint32_t splitter) {
  zmt::AccessCodeMask mask(code);
  std::vector<bool> marks;
  std::minstd_rand random(splitter);
  const auto take = [&] {
    const std::uint64_t told = marks.size();
    const auto decided = mask.Decided();
    ZMT_FUZZ_CHECK(decided >= told && mask.Received() - decided < code.size());
    const std::vector<bool> now = mask.Marks(told, static_cast<std::size_t>(decided - told));
    marks.insert(marks.end(), now.begin(), now.end());
    mask.Forget(decided);
  };
  for (std::size_t at = 0; at < kept.size();) {
    const std::size_t n = splitter == 0 ? kept.size() : 1 + random() % 16;
    mask.Feed(kept.substr(at, n));
    at += n;
    take();
  }
  mask.End();
  take();
  return marks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  zmt::AccessCode code{};
  if (size < code.size()) return 0;
  std::string pattern;
  for (std::size_t i = 0; i < code.size(); ++i) {
    code[i] = bytes[i];
    if (bytes[i] != 0) pattern.push_back(static_cast<char>(bytes[i]));
  }
  // The reader drops byte 0 before the mask sees the bytes.
  std::string kept;
  for (std::size_t i = code.size(); i < size; ++i) {
    if (bytes[i] != 0) kept.push_back(static_cast<char>(bytes[i]));
  }
  const std::vector<bool> expected = Reference(pattern, kept);
  ZMT_FUZZ_CHECK(Streamed(code, kept, 0) == expected);
  ZMT_FUZZ_CHECK(Streamed(code, kept, zmt::fuzz::InputHash(kept) | 1) == expected);
  return 0;
}
