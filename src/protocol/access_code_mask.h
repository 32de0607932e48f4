#pragma once
// Finds the access code in what a device sends back, so that no record
// carries it: a device, or a device server, that echoes what it receives
// returns the service request. The search runs over the bytes answer lines
// are cut from (byte 0 already dropped, CR LF still there), so a code that
// holds 0, CR or LF is found however the framing spreads it over lines, and
// an occurrence is found however the reads split it.
//
// A byte's mark is final once no occurrence still in progress can reach it:
// every byte before Decided(). The bytes after it (at most the code's length
// less one) wait for the next read or End(). Memory holds the marks from the
// oldest position the reader still needs (Forget) to the newest byte.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/console_state.h"

namespace zmt {

class AccessCodeMask {
 public:
  // Byte 0 never reaches a line, so it is no part of what is looked for; a
  // code of zeros alone has nothing to find.
  explicit AccessCodeMask(const AccessCode& code);

  // The next bytes of the stream, byte 0 already dropped.
  void Feed(std::string_view kept);
  // No more bytes come: an occurrence in progress is none.
  void End();

  // Stream positions, counted from the first byte fed.
  std::uint64_t Received() const { return received_; }
  std::uint64_t Decided() const { return received_ - state_; }

  // The marks of [from, from + length): true for a byte of an occurrence.
  // `from` is not before what was forgotten; bytes past Decided() may still
  // change.
  std::vector<bool> Marks(std::uint64_t from, std::size_t length) const;
  bool AnyMarked(std::uint64_t from, std::size_t length) const;
  // How many of the code's first bytes the stream before `position` ends
  // with, as the search stood there: the bytes an occurrence still in
  // progress at `position` may take. `position` is after what was
  // forgotten and not past Received().
  std::size_t MatchedBefore(std::uint64_t position) const;
  // Marks before `position` are no longer asked for.
  void Forget(std::uint64_t position);

 private:
  std::string pattern_;              // the code without byte 0
  std::vector<std::size_t> border_;  // the longest proper border of each prefix
  std::size_t state_ = 0;            // how much of the pattern the newest bytes match
  std::uint64_t received_ = 0;
  std::uint64_t base_ = 0;  // the position of marks_.front(); base_ + marks_.size() == received_
  std::deque<bool> marks_;
  std::deque<std::uint8_t> matched_;  // state_ after each byte, beside marks_
};

}  // namespace zmt
