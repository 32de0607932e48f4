#pragma once
// Standard output and the operator's prompts on one terminal. While a
// question is shown, what goes to standard output waits: the prompt stays
// the last thing on the screen and what the operator types stays on its
// line. It is written, in order, as soon as the question ends, before the
// next one is shown. What waits is bounded: past the bound it is written
// anyway, on a line of its own below the prompt, and the prompt is shown
// again beneath it. When standard output is anything else (a file, a pipe,
// another terminal) nothing waits.
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace zmt::ctl {

class SharedTerminal {
 public:
  static constexpr std::size_t kHeldBytes = std::size_t{1} << 20;

  // out: where the text goes, never closed here; shared: whether out is
  // the terminal the questions are shown on.
  SharedTerminal(std::FILE* out, bool shared, std::size_t heldBytes = kHeldBytes);
  ~SharedTerminal() = default;
  SharedTerminal(const SharedTerminal&) = delete;
  SharedTerminal& operator=(const SharedTerminal&) = delete;

  // Whether both descriptors are one terminal (the same device, however
  // each was opened).
  static bool SameTerminal(int first, int second);

  // Writes text whole at once, or keeps it while a question is shown.
  void Write(std::string_view text);
  // A question is on the screen; reshow shows its prompt again after what
  // waited had to be written below it.
  void QuestionShown(std::function<void()> reshow);
  // The question is answered, timed out, withdrawn or can no longer be
  // answered: what waited is written.
  void QuestionEnded();

  // Whether every write reached the stream.
  bool Failed() const { return failed_; }

 private:
  void Put(std::string_view text);

  std::FILE* out_;
  bool shared_;
  std::size_t heldBytes_;
  bool shown_ = false;
  std::function<void()> reshow_;
  std::string held_;
  bool failed_ = false;
};

}  // namespace zmt::ctl
