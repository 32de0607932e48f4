/*
 * Holds outgoing bytes as a queue of entries stamped with a due time. Put and PutClose append
 * through Slot, and Take removes from the front what has come due, so NextDue need look only
 * there.
 */
#include "outbox.h"

#include <algorithm>

namespace zmtsim {

std::int64_t Outbox::Slot(std::int64_t nowMs) const {
  // Never before anything already waiting: answers keep their order.
  const std::int64_t due = nowMs + delayMs_;
  return entries_.empty() ? due : std::max(due, entries_.back().due);
}

void Outbox::Put(const std::string& wire, std::int64_t nowMs) {
  if (wire.empty()) return;
  const std::int64_t due = Slot(nowMs);
  if (!pieces_) {
    entries_.push_back({due, wire, false});
  } else {
    for (char byte : wire) entries_.push_back({due, std::string(1, byte), false});
  }
  // Counts bytes, not entries: Take subtracts the same amounts, and a close adds nothing.
  size_ += wire.size();
}

void Outbox::PutClose(std::int64_t nowMs) { entries_.push_back({Slot(nowMs), {}, true}); }

Outbox::Due Outbox::Take(std::int64_t nowMs) {
  Due due;
  while (!entries_.empty() && entries_.front().due <= nowMs) {
    Entry& entry = entries_.front();
    due.bytes += entry.bytes;
    due.close = entry.close;
    size_ -= entry.bytes.size();
    entries_.pop_front();
    // A close ends the call even if later entries are due; bytes gathered before it come back with
    // it.
    if (due.close) break;
    if (pieces_ && !due.bytes.empty()) {
      // The next piece waits a full gap from now, however late this one was.
      if (!entries_.empty()) entries_.front().due = std::max(entries_.front().due, nowMs + gapMs_);
      break;
    }
  }
  return due;
}

std::optional<std::int64_t> Outbox::NextDue() const {
  if (entries_.empty()) return std::nullopt;
  return entries_.front().due;
}

void Outbox::Clear() {
  entries_.clear();
  size_ = 0;
}

}  // namespace zmtsim
