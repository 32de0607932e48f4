/*
 * Joins waiting log lines into one text, starting a new paragraph whenever the current one is
 * full.
 */
#include "console/log_batch.h"

namespace zmt {

void LogBatch::Add(std::string_view line, bool logHasLines) {
  if (pendingLines_ > 0 || logHasLines) {
    if (linesInParagraph_ >= kLinesPerParagraph) {
      pending_ += kParagraphSeparator;
      linesInParagraph_ = 0;
    } else {
      pending_ += kLineSeparator;
    }
  }
  pending_ += line;
  ++linesInParagraph_;
  ++pendingLines_;
}

std::string LogBatch::Take() {
  std::string text;
  text.swap(pending_);
  // linesInParagraph_ stays, since the next line may continue the paragraph just taken.
  pendingLines_ = 0;
  return text;
}

void LogBatch::Clear() {
  Take();
  linesInParagraph_ = 0;
}

}  // namespace zmt
