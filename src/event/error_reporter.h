#pragma once
// Reports errors that escaped a handler. Never shows anything from inside
// the failing handler (it may be the port's data slot): the report is posted
// to the event loop. At most one report box is open at a time; errors that
// arrive meanwhile are counted and summed up in the next box, so a device
// that floods errors cannot pile up windows or memory.
#include <cstddef>
#include <memory>
#include <string>

#include "event/scheduler.h"

namespace zmt {

class ErrorPresenter {
 public:
  enum class Choice { Continue, Quit };
  virtual ~ErrorPresenter() = default;
  // Modal; returns the operator's choice.
  virtual Choice Present(const std::string& text) = 0;
  // Ends the program without the normal close (which may be what fails).
  virtual void Quit() = 0;
};

class ErrorReporter {
 public:
  ErrorReporter(Scheduler& scheduler, ErrorPresenter& presenter);
  // What it posts holds this object: it stays where it was made, and what
  // is still posted when it goes does nothing.
  ErrorReporter(const ErrorReporter&) = delete;
  ErrorReporter& operator=(const ErrorReporter&) = delete;
  ~ErrorReporter() = default;
  void Report(const std::string& message);

  bool Showing() const { return showing_; }
  std::size_t Waiting() const { return waitingCount_; }

 private:
  void ShowWaiting();

  Scheduler& scheduler_;
  ErrorPresenter& presenter_;
  bool showing_ = false;
  bool posted_ = false;
  std::string firstWaiting_;
  std::size_t waitingCount_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Builds the text of one report: the first error, and how many came after it.
std::string ErrorReportText(const std::string& message, std::size_t furtherErrors);

}  // namespace zmt
