/*
 * Formats each record and writes it as one line through the terminal object, keeping a progress
 * line on the error stream out of its way. WriteLine erases that line, writes, and draws it again,
 * so records and progress do not mix on one screen. Progress keeps the text that WriteLine
 * redraws, and EndProgress turns drawing off for good.
 */
#include "ctl/record_output.h"

#include <unistd.h>

#include <chrono>

#include "ctl/ctl_texts.h"
#include "record/record_format.h"

namespace zmt::ctl {

RecordOutput::RecordOutput(std::FILE* out, std::FILE* err, RecordForm form, bool progress,
                           SharedTerminal* terminal)
    : own_(out, false),
      terminal_(terminal != nullptr ? terminal : &own_),
      err_(err),
      form_(form),
      progress_(progress && isatty(fileno(err)) == 1) {}

void RecordOutput::Write(const Record& record) {
  const RecordTime now = std::chrono::system_clock::now();
  std::string line;
  // The CSV header travels in the same write as the first record, so a run without records prints
  // no header.
  if (form_ == RecordForm::Csv && !headerWritten_) {
    line = RecordCsvHeader() + "\n";
    headerWritten_ = true;
  }
  switch (form_) {
    case RecordForm::Text:
      line += RecordTextLine(record, now);
      break;
    case RecordForm::Json:
      line += RecordJsonLine(record, now);
      break;
    case RecordForm::Csv:
      line += RecordCsvLine(record, now);
      break;
  }
  WriteLine(line);
}

void RecordOutput::WriteLine(const std::string& line) {
  ClearProgress();
  // Each record is whole on the stream at once, so whoever reads it live (a
  // pipe, a log follower) never sees half a line.
  terminal_->Write(line + "\n");
  DrawProgress();
}

void RecordOutput::Progress(std::size_t done, std::size_t total, std::size_t failed,
                            std::int64_t nowMs) {
  if (!progress_) return;
  progressText_ = std::to_string(done) + "/" + std::to_string(total) + texts::kProgressDone;
  if (failed > 0) progressText_ += ", " + std::to_string(failed) + texts::kProgressFailed;
  // The text is already updated here, so a skipped redraw still shows the new counts after the
  // next record. The last step, done equal to total, is drawn however soon it comes.
  if (done != total && nowMs - lastDraw_ < 200) return;
  lastDraw_ = nowMs;
  ClearProgress();
  DrawProgress();
}

void RecordOutput::EndProgress() {
  ClearProgress();
  progress_ = false;
}

void RecordOutput::ClearProgress() {
  // Nothing is erased unless a progress line is on the screen, so a stream that never showed one
  // gets no escape sequence.
  if (!progressShown_) return;
  std::fputs("\r\033[K", err_);
  std::fflush(err_);
  progressShown_ = false;
}

void RecordOutput::DrawProgress() {
  if (!progress_ || progressText_.empty()) return;
  std::fputs(progressText_.c_str(), err_);
  std::fflush(err_);
  progressShown_ = true;
}

}  // namespace zmt::ctl
