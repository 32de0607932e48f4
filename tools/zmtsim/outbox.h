#pragma once
// The bytes waiting to go to one peer, with the transport's faults applied:
// a delay before each answer, and 1-byte pieces with a pause between them.
// Time is passed in, as for the device.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace zmtsim {

class Outbox {
 public:
  Outbox(std::int64_t delayMs, bool pieces, std::int64_t pieceGapMs)
      : delayMs_(delayMs), pieces_(pieces), gapMs_(pieceGapMs) {}

  // Bytes already framed for the wire: pieces are cut after framing, so a
  // CR LF split in two is still a CR LF and not a CR that needs its NUL.
  void Put(const std::string& wire, std::int64_t nowMs);
  // The connection is to close once everything put before has gone.
  void PutClose(std::int64_t nowMs);

  struct Due {
    std::string bytes;
    bool close = false;
  };
  // What is due at nowMs. In pieces, one piece per call: each goes out in a
  // write of its own.
  Due Take(std::int64_t nowMs);
  std::optional<std::int64_t> NextDue() const;
  std::size_t Size() const { return size_; }
  void Clear();

 private:
  struct Entry {
    std::int64_t due;
    std::string bytes;
    bool close;
  };
  std::int64_t Slot(std::int64_t nowMs) const;

  std::int64_t delayMs_;
  bool pieces_;
  std::int64_t gapMs_;
  std::deque<Entry> entries_;
  std::size_t size_ = 0;
};

}  // namespace zmtsim
