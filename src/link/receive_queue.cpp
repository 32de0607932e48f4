#include "link/receive_queue.h"

#include <algorithm>

namespace zmt {

char ReceiveQueue::ReadChar() {
  if (readPos_ >= bytes_.size()) return '\0';
  ++consumed_;
  return bytes_[readPos_++];
}

void ReceiveQueue::Deliver(const Offer& offer) {
  if (delivering_ || !offer) return;  // the running handler sees these bytes next time
  delivering_ = true;
  const std::uint64_t generation = generation_;
  while (Waiting() > 0) {
    const auto count = static_cast<std::uint16_t>(std::min(Waiting(), kMaxOffer));
    const std::size_t before = readPos_;
    offer(count);
    if (generation != generation_) break;  // the handler closed the link
    if (readPos_ - before < count) break;  // unread bytes wait for new ones
  }
  if (generation == generation_) {
    bytes_.erase(0, readPos_);
    readPos_ = 0;
  }
  delivering_ = false;
}

void ReceiveQueue::Clear() {
  std::string().swap(bytes_);
  readPos_ = 0;
  ++generation_;
}

}  // namespace zmt
