/*
 * Passes text to the stream, or holds it between QuestionShown and QuestionEnded when the stream
 * shares the operator's terminal. Held text leaves in the order it came, either when the question
 * ends or when the bound is passed.
 */
#include "ctl/shared_terminal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace zmt::ctl {

SharedTerminal::SharedTerminal(std::FILE* out, bool shared, std::size_t heldBytes)
    : out_(out), shared_(shared), heldBytes_(heldBytes) {}

bool SharedTerminal::SameTerminal(int first, int second) {
  if (::isatty(first) != 1 || ::isatty(second) != 1) return false;
  struct stat a {};
  struct stat b {};
  if (::fstat(first, &a) != 0 || ::fstat(second, &b) != 0) return false;
  return a.st_rdev == b.st_rdev;
}

void SharedTerminal::Write(std::string_view text) {
  if (!shared_ || !shown_) {
    Put(text);
    return;
  }
  // Text that exactly fills the bound still waits: with a bound of 10 and 6 bytes held, 4 more are
  // kept, while 5 more write out everything at once.
  if (held_.size() + text.size() <= heldBytes_) {
    held_.append(text);
    return;
  }
  // The prompt's line is ended first, so that nothing lands after what the
  // operator may have begun to type.
  Put("\n");
  Put(held_);
  Put(text);
  held_.clear();
  if (reshow_) reshow_();
}

void SharedTerminal::QuestionShown(std::function<void()> reshow) {
  shown_ = true;
  reshow_ = std::move(reshow);
}

void SharedTerminal::QuestionEnded() {
  shown_ = false;
  reshow_ = nullptr;
  if (held_.empty()) return;
  Put(held_);
  held_.clear();
}

void SharedTerminal::Put(std::string_view text) {
  if (text.empty()) return;
  // Flushing each time brings a failure out at the write that caused it; failed_ then stays set.
  if (std::fwrite(text.data(), 1, text.size(), out_) != text.size() || std::fflush(out_) != 0) {
    failed_ = true;
  }
}

}  // namespace zmt::ctl
