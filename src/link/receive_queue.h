#pragma once
// Received bytes waiting for the console's data handler, and the rules of
// their delivery, shared by every port: at most kMaxOffer bytes are offered
// per event, in as many events as it takes; bytes the handler reads are
// consumed; unread ones wait for the next event, which comes with new
// bytes; and the handler is never re-entered: bytes that arrive while it
// runs (inside a modal box, say) are offered once it has returned.
//
// The queue is also where a port's back-pressure is decided: a port takes
// from its device only as much as Room() allows, so at most kMaxWaiting
// bytes ever wait here, and what a fast peer sends beyond that stays in the
// device's own buffers, where TCP's flow control slows the peer down.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zmt {

class ReceiveQueue {
 public:
  // The count is 16-bit, but the answer reader empties its buffer when one
  // event leaves it holding more than 4096 characters: a burst offered whole
  // (a TCP read brings up to 64 KB) would lose every answer line in it. In
  // pieces of 1 KB only a run of over 3 KB without a line end is lost.
  static constexpr std::size_t kMaxOffer = 1024;
  // 64 pieces: more than a whole TCP read of the loopback brings, so a fast
  // device is never held back while the console keeps up (it works off a
  // piece per turn of the event loop), and little enough that a peer that
  // sends faster than the console can show costs no memory that matters.
  static constexpr std::size_t kMaxWaiting = 64 * kMaxOffer;

  // Runs the data handler for `count` waiting bytes (through the guard).
  using Offer = std::function<void(std::uint16_t count)>;
  // Runs `work` later, from the port's event loop.
  using Post = std::function<void(std::function<void()> work)>;
  // Takes up to `room` bytes from the device into the queue (Append); the
  // rest stays with the device until there is room again.
  using Pull = std::function<void(std::size_t room)>;

  void Append(std::string_view bytes) { bytes_.append(bytes); }
  // The next waiting byte; 0 when none waits.
  char ReadChar();
  // Up to `count` waiting bytes appended to `into`; returns how many.
  std::size_t ReadInto(std::string& into, std::size_t count);
  std::size_t Waiting() const { return bytes_.size() - readPos_; }
  // How many more bytes may be taken from the device now.
  std::size_t Room() const { return Waiting() >= kMaxWaiting ? 0 : kMaxWaiting - Waiting(); }
  // Bytes the handler has read since the port was made (for diagnostics).
  std::uint64_t Consumed() const { return consumed_; }

  // Offers one piece of what waits. True when the handler read all of it
  // and more waits.
  bool Deliver(const Offer& offer);
  // Pulls what there is room for, offers one piece now and each further one
  // from the event loop, one post at a time, so that a large backlog never
  // holds the window for long; each turn pulls again what the device held
  // back. `pull` may be empty (a port that appends everything itself).
  void DeliverPaced(const Offer& offer, const Post& post, const Pull& pull = {});
  // Posts `work` once the paced delivery has offered all it will: no piece
  // posted and no handler running (one inside a modal box included), so a
  // link that ended is reported after the bytes that came before its end.
  // One such work waits at a time; a later one replaces it.
  void AfterDelivery(const Post& post, std::function<void()> work);
  // Drops every waiting byte and gives the memory back (a closed link), and
  // the work waiting for the delivery's end.
  void Clear();

 private:
  enum class Outcome { Nothing, Unread, ReadAll, Gone };
  Outcome DeliverOne(const Offer& offer);
  // Posts the work AfterDelivery left, when the delivery has ended.
  void PostAfterDelivery();

  std::string bytes_;
  std::size_t readPos_ = 0;
  bool delivering_ = false;
  bool deliveryPosted_ = false;
  Post afterPost_;
  std::function<void()> after_;
  std::uint64_t generation_ = 0;  // counts Clear(), which a handler may call
  std::uint64_t consumed_ = 0;
  // Expires with the queue: what ran the handler learns whether it still may
  // touch the queue.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zmt
