#pragma once
// The counter file the bench's processes share to give devices their
// identifiers: a text file holding the next number to give, in decimal.
// Taking a number locks PATH.lock (flock), reads the file, and makes the
// next number durable (a new file, fsync, rename over the old, fsync of
// the folder) before the number is handed out, so no number is ever given
// twice: not by processes taking numbers at once, not after a process died
// in the middle (the kernel drops its lock; a number it reserved and never
// used is skipped, not repeated).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zmt {

// A counter file is a number and a line end; anything longer is not one.
inline constexpr std::size_t kMaxCounterBytes = 64;
// SDN takes 32 bits; the counter holds the next one to give, so the last
// number it can give is one below.
inline constexpr std::uint64_t kCounterEnd = 0xFFFFFFFFu;

// The number a counter file's text holds: decimal digits, blanks, tabs and
// line ends around them, nothing else, at most kCounterEnd. Nothing for any
// other text.
std::optional<std::uint64_t> ParseCounterText(std::string_view text);

struct CounterBusy {};  // another process holds the lock: try again shortly
struct CounterFailed {
  std::string message;  // Hungarian: what happened and what to do
};
using CounterTake = std::variant<std::uint32_t, CounterBusy, CounterFailed>;

// Takes the next number. waitForLock: block until the lock is free rather
// than answer CounterBusy.
CounterTake TakeIdentifier(const std::string& path, bool waitForLock);

}  // namespace zmt
