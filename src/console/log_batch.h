#pragma once
// Lines appended to the log wait here until the window takes them in one
// insertion. A text document spends several hundred bytes on every paragraph
// it holds, so the log's lines share paragraphs: up to kLinesPerParagraph of
// them, joined by LINE SEPARATOR (U+2028), which the window shows as a line
// break and turns back into a newline wherever the text is read or copied.
#include <cstddef>
#include <string>
#include <string_view>

namespace zmt {

class LogBatch {
 public:
  // Fewer, and each paragraph's own data shows again in what a line costs
  // once the window has drawn it; more, and every insertion lays out a
  // longer paragraph.
  static constexpr int kLinesPerParagraph = 32;
  static constexpr std::string_view kLineSeparator = "\u2028";
  static constexpr std::string_view kParagraphSeparator = "\n";

  // `logHasLines`: whether a line already stands in the log, so that the
  // first pending line must go below it.
  void Add(std::string_view line, bool logHasLines);
  bool Empty() const { return pendingLines_ == 0; }
  std::size_t PendingLines() const { return pendingLines_; }
  // The text to insert at the end of the log; the batch is empty afterwards.
  std::string Take();
  // The log was emptied: what waits is dropped and the next line starts it.
  void Clear();

 private:
  std::string pending_;
  std::size_t pendingLines_ = 0;
  int linesInParagraph_ = 0;
};

}  // namespace zmt
