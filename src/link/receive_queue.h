#pragma once
// Received bytes waiting for the console's data handler, and the rules of
// their delivery, shared by every port: at most kMaxOffer bytes are offered
// per event, in as many events as it takes; bytes the handler reads are
// consumed; unread ones wait for the next event, which comes with new
// bytes; and the handler is never re-entered: bytes that arrive while it
// runs (inside a modal box, say) are offered once it has returned.
#include <cstddef>
#include <cstdint>
#include <functional>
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

  // Runs the data handler for `count` waiting bytes (through the guard).
  using Offer = std::function<void(std::uint16_t count)>;
  // Runs `work` later, from the port's event loop.
  using Post = std::function<void(std::function<void()> work)>;

  void Append(std::string_view bytes) { bytes_.append(bytes); }
  // The next waiting byte; 0 when none waits.
  char ReadChar();
  // Up to `count` waiting bytes appended to `into`; returns how many.
  std::size_t ReadInto(std::string& into, std::size_t count);
  std::size_t Waiting() const { return bytes_.size() - readPos_; }
  // Bytes the handler has read since the port was made (for diagnostics).
  std::uint64_t Consumed() const { return consumed_; }

  // Offers one piece of what waits. True when the handler read all of it
  // and more waits.
  bool Deliver(const Offer& offer);
  // Offers one piece now and each further one from the event loop, one post
  // at a time, so that a large backlog never holds the window for long.
  void DeliverPaced(const Offer& offer, const Post& post);
  // Drops every waiting byte and gives the memory back (a closed link).
  void Clear();

 private:
  std::string bytes_;
  std::size_t readPos_ = 0;
  bool delivering_ = false;
  bool deliveryPosted_ = false;
  std::uint64_t generation_ = 0;  // counts Clear(), which a handler may call
  std::uint64_t consumed_ = 0;
};

}  // namespace zmt
