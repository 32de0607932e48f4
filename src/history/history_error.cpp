/*
 * Turns a problem kind, a path and an optional reason into the one line the operator reads, and
 * returns it beside the kind so callers can still branch on it.
 */
#include "history/history_error.h"

#include "core/utf8.h"
#include "history/history_texts.h"

namespace zmt::history {

HistoryError MakeHistoryError(HistoryProblem problem, const std::string& path,
                              const std::string& why) {
  // Stays in place for Other, whose case below only breaks.
  const char* rest = texts::kOther;
  switch (problem) {
    case HistoryProblem::ReadOnly:
      rest = texts::kReadOnly;
      break;
    case HistoryProblem::Full:
      rest = texts::kFull;
      break;
    case HistoryProblem::Locked:
      rest = texts::kLocked;
      break;
    case HistoryProblem::Corrupt:
      rest = texts::kCorrupt;
      break;
    case HistoryProblem::Newer:
      rest = texts::kNewer;
      break;
    case HistoryProblem::Foreign:
      rest = texts::kForeign;
      break;
    case HistoryProblem::Duplicate:
      rest = texts::kDuplicate;
      break;
    case HistoryProblem::Unopenable:
      rest = texts::kUnopenable;
      break;
    case HistoryProblem::Missing:
      rest = texts::kMissing;
      break;
    case HistoryProblem::Other:
      break;
  }
  // The path may hold control characters; blanking them keeps them out of the operator's line.
  std::string text = std::string(texts::kDatabase) + BlankControls(path, false) + rest;
  // For the other kinds `why` is dropped, even when the caller gave one.
  if (problem == HistoryProblem::Unopenable || problem == HistoryProblem::Other) {
    text += BlankControls(why, false);
  }
  return {problem, text};
}

}  // namespace zmt::history
