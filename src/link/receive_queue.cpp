#include "link/receive_queue.h"

#include <algorithm>

namespace zmt {

char ReceiveQueue::ReadChar() {
  if (readPos_ >= bytes_.size()) return '\0';
  ++consumed_;
  return bytes_[readPos_++];
}

std::size_t ReceiveQueue::ReadInto(std::string& into, std::size_t count) {
  const std::size_t n = std::min(count, Waiting());
  into.append(bytes_, readPos_, n);
  readPos_ += n;
  consumed_ += n;
  return n;
}

bool ReceiveQueue::Deliver(const Offer& offer) {
  if (delivering_ || !offer || Waiting() == 0) return false;  // the running handler sees them next
  delivering_ = true;
  const std::uint64_t generation = generation_;
  const auto count = static_cast<std::uint16_t>(std::min(Waiting(), kMaxOffer));
  const std::size_t before = readPos_;
  offer(count);
  delivering_ = false;
  if (generation != generation_) return false;  // the handler closed the link
  const bool readAll = readPos_ - before >= count;
  if (readPos_ == bytes_.size()) {
    bytes_.clear();
    readPos_ = 0;
  } else if (readPos_ > bytes_.size() / 2) {
    // Dropped now and then, not per piece, so a large backlog costs what
    // its bytes cost.
    bytes_.erase(0, readPos_);
    readPos_ = 0;
  }
  return readAll && Waiting() > 0;  // unread bytes wait for new ones
}

void ReceiveQueue::DeliverPaced(const Offer& offer, const Post& post) {
  if (!Deliver(offer) || deliveryPosted_) return;
  deliveryPosted_ = true;
  post([this, offer, post] {
    deliveryPosted_ = false;
    DeliverPaced(offer, post);
  });
}

void ReceiveQueue::Clear() {
  std::string().swap(bytes_);
  readPos_ = 0;
  ++generation_;
}

}  // namespace zmt
