/*
 * Collects errors and shows them later from the scheduler, one box at a time. Report keeps the
 * first message and a count, and posts ShowWaiting unless one is posted or a box is open.
 */
#include "event/error_reporter.h"

#include "core/texts.h"

namespace zmt {

ErrorReporter::ErrorReporter(Scheduler& scheduler, ErrorPresenter& presenter)
    : scheduler_(scheduler), presenter_(presenter) {}

void ErrorReporter::Report(const std::string& message) {
  if (waitingCount_ == 0) firstWaiting_ = message;
  ++waitingCount_;
  if (showing_ || posted_) return;
  posted_ = true;
  scheduler_.Post([this, alive = std::weak_ptr<int>(alive_)] {
    if (!alive.expired()) ShowWaiting();
  });
}

void ErrorReporter::ShowWaiting() {
  posted_ = false;
  while (waitingCount_ > 0 && !showing_) {
    const std::string text = ErrorReportText(firstWaiting_, waitingCount_ - 1);
    // Cleared before Present, which may let handlers run: errors reported meanwhile start a new
    // count, and the loop shows them next. If three arrive, the next box holds the first and says
    // 2 more.
    waitingCount_ = 0;
    firstWaiting_.clear();
    showing_ = true;
    const auto choice = presenter_.Present(text);
    showing_ = false;
    if (choice == ErrorPresenter::Choice::Quit) {
      presenter_.Quit();
      return;
    }
  }
}

std::string ErrorReportText(const std::string& message, std::size_t furtherErrors) {
  std::string text = std::string(texts::kErrorReportIntro) + "\n\n" + message + "\n\n";
  if (furtherErrors > 0) {
    text += texts::kErrorReportMore + std::to_string(furtherErrors) + "\n\n";
  }
  return text + texts::kErrorReportQuestion;
}

}  // namespace zmt
