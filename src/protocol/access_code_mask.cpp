#include "protocol/access_code_mask.h"

#include <algorithm>

namespace zmt {

AccessCodeMask::AccessCodeMask(const AccessCode& code) {
  for (const std::uint8_t byte : code) {
    if (byte != 0) pattern_.push_back(static_cast<char>(byte));
  }
  // Knuth-Morris-Pratt: after a mismatch the search goes on from the longest
  // part already matched that is also the pattern's beginning, so
  // overlapping occurrences ("AAAA" in "AAAAA") are all found, each byte
  // looked at a bounded number of times.
  border_.assign(pattern_.size() + 1, 0);
  for (std::size_t i = 1, k = 0; i < pattern_.size(); ++i) {
    while (k > 0 && pattern_[i] != pattern_[k]) k = border_[k];
    if (pattern_[i] == pattern_[k]) ++k;
    border_[i + 1] = k;
  }
}

void AccessCodeMask::Feed(std::string_view kept) {
  for (const char byte : kept) {
    marks_.push_back(false);
    ++received_;
    if (!pattern_.empty()) {
      while (state_ > 0 && byte != pattern_[state_]) state_ = border_[state_];
      if (byte == pattern_[state_]) ++state_;
      if (state_ == pattern_.size()) {
        const std::size_t n = std::min<std::size_t>(pattern_.size(), marks_.size());
        std::fill(marks_.end() - static_cast<std::ptrdiff_t>(n), marks_.end(), true);
        state_ = border_[state_];
      }
    }
    matched_.push_back(static_cast<std::uint8_t>(state_));
  }
}

void AccessCodeMask::End() {
  // What matched so far stays unmarked; a later byte begins a new search.
  state_ = 0;
}

std::vector<bool> AccessCodeMask::Marks(std::uint64_t from, std::size_t length) const {
  std::vector<bool> marks(length, false);
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint64_t at = from + i;
    if (at >= base_ && at - base_ < marks_.size()) marks[i] = marks_[at - base_];
  }
  return marks;
}

bool AccessCodeMask::AnyMarked(std::uint64_t from, std::size_t length) const {
  const std::vector<bool> marks = Marks(from, length);
  return std::find(marks.begin(), marks.end(), true) != marks.end();
}

std::size_t AccessCodeMask::MatchedBefore(std::uint64_t position) const {
  if (position <= base_ || position - base_ > matched_.size()) return 0;
  return matched_[position - base_ - 1];
}

void AccessCodeMask::Forget(std::uint64_t position) {
  while (base_ < position && !marks_.empty()) {
    marks_.pop_front();
    matched_.pop_front();
    ++base_;
  }
}

}  // namespace zmt
