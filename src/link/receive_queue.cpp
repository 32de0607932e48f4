#include "link/receive_queue.h"

#include <algorithm>
#include <utility>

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

ReceiveQueue::Outcome ReceiveQueue::DeliverOne(const Offer& offer) {
  // While the handler runs, what arrives is offered after it returns.
  if (delivering_ || !offer || Waiting() == 0) return Outcome::Nothing;
  delivering_ = true;
  const std::uint64_t generation = generation_;
  const auto count = static_cast<std::uint16_t>(std::min(Waiting(), kMaxOffer));
  const std::size_t before = readPos_;
  const std::weak_ptr<int> alive = alive_;
  offer(count);
  if (alive.expired()) return Outcome::Gone;  // the handler freed the port
  delivering_ = false;
  if (generation != generation_) return Outcome::Nothing;  // the handler closed the link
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
  return readAll ? Outcome::ReadAll : Outcome::Unread;  // unread bytes wait for new ones
}

bool ReceiveQueue::Deliver(const Offer& offer) {
  return DeliverOne(offer) == Outcome::ReadAll && Waiting() > 0;
}

void ReceiveQueue::DeliverPaced(const Offer& offer, const Post& post, const Pull& pull) {
  if (pull) pull(Room());
  const Outcome outcome = DeliverOne(offer);
  if (outcome == Outcome::Gone) return;
  if (outcome != Outcome::ReadAll) {
    PostAfterDelivery();  // unread bytes wait for new ones, which may never come
    return;
  }
  if (pull) pull(Room());  // what the device held back while the queue was full
  if (Waiting() == 0 || deliveryPosted_) {
    PostAfterDelivery();
    return;
  }
  deliveryPosted_ = true;
  post([this, offer, post, pull] {
    deliveryPosted_ = false;
    DeliverPaced(offer, post, pull);
  });
}

void ReceiveQueue::AfterDelivery(const Post& post, std::function<void()> work) {
  afterPost_ = post;
  after_ = std::move(work);
  PostAfterDelivery();
}

void ReceiveQueue::PostAfterDelivery() {
  if (!after_ || delivering_ || deliveryPosted_) return;
  afterPost_(std::exchange(after_, {}));
}

void ReceiveQueue::Clear() {
  after_ = {};
  std::string().swap(bytes_);
  readPos_ = 0;
  ++generation_;
}

}  // namespace zmt
