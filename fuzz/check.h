#pragma once
// What fuzz targets share: a check that aborts (so libFuzzer keeps the
// input), and a number taken from the input so runs are reproducible.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#define ZMT_FUZZ_CHECK(condition)                                                        \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)

namespace zmt::fuzz {

// FNV-1a of the input.
inline std::uint32_t InputHash(std::string_view bytes) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : bytes) hash = (hash ^ c) * 16777619u;
  return hash;
}

}  // namespace zmt::fuzz
