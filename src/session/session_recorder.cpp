#include "session/session_recorder.h"

#include <chrono>

#include "record/record_texts.h"

namespace zmt {

SessionRecorder::SessionRecorder(SessionRecordFile& file, Clock clock)
    : file_(file), clock_(std::move(clock)) {
  if (!clock_) clock_ = [] { return std::chrono::system_clock::now(); };
  file_.SetLastLine([this](const std::string& why) {
    Record record = Base(RecordEvent::RecordStopped);
    record.detail = why;
    return RecordJsonLine(record, clock_());
  });
}

Record SessionRecorder::Base(RecordEvent event) const {
  Record record;
  record.device = device_;
  record.address = address_;
  record.identifier = identifier_;
  record.event = event;
  return record;
}

void SessionRecorder::Put(const Record& record) {
  if (file_.Failed()) return;  // no work for a record that is gone
  try {
    file_.Append(RecordJsonLine(record, clock_()));
  } catch (...) {
    // A line that cannot be made is left out; the window goes on.
  }
}

void SessionRecorder::OnLinkOpened(const std::string& device) {
  if (device != device_) identifier_.clear();
  device_ = device;
  Put(Base(RecordEvent::LinkOpen));
}

void SessionRecorder::OnLinkEnded(const std::string& device, LinkEnd why,
                                  const std::string& detail) {
  device_ = device;
  Record record = Base(why == LinkEnd::Operator ? RecordEvent::LinkClose : RecordEvent::Link);
  switch (why) {
    case LinkEnd::Operator:
      record.detail = record_texts::kClosedByOperator;
      break;
    case LinkEnd::Failed:
      record.verdict = Verdict::LinkFailed;
      record.detail = detail;
      break;
    case LinkEnd::Lost:
      record.verdict = Verdict::LinkLost;
      record.detail = detail;
      break;
  }
  Put(record);
}

void SessionRecorder::OnWritten(const std::string& bytes) {
  Record record = Base(RecordEvent::Write);
  record.command = bytes;
  Put(record);
}

void SessionRecorder::OnServiceRequest(std::uint8_t address) {
  if (address != address_) identifier_.clear();
  address_ = address;
  Record record = Base(RecordEvent::Write);
  record.command = record_texts::kServiceRequestCaption + std::to_string(address) + ">";
  Put(record);
}

void SessionRecorder::OnAnswerShown(const std::string& text) {
  shown_ = text;
  shownChanged_ = true;
}

void SessionRecorder::OnAnswerLines(const std::vector<ReceivedLine>& lines, bool more) {
  // The field is set from one of the lines it was set with, and which one is
  // not told: any line of them that held the code masks the text, and so
  // does one that still waits, which may yet prove to.
  if (shownChanged_) {
    shownChanged_ = false;
    shownMasked_ = more;
    for (const ReceivedLine& line : lines) {
      if (!line.masked.empty()) shownMasked_ = true;
    }
  }
  if (identifierRead_) {
    if (!shownMasked_) identifier_ = *identifierRead_;
    identifierRead_.reset();
  }
  for (const ReceivedLine& line : lines) {
    Record record = Base(RecordEvent::Answer);
    record.raw = line.raw;
    record.rawMasked = line.masked;
    record.answer = shownMasked_ ? record_texts::kMaskedText : shown_;
    Put(record);
  }
}

void SessionRecorder::OnReading(const Reading& reading) {
  if (auto identifier = IdentifierOf(reading)) identifierRead_ = std::move(identifier);
}

void SessionRecorder::OnBox(MessageKind, const std::string& text, const std::string& button) {
  Record record = Base(RecordEvent::Box);
  record.detail = text;
  record.answer = button;
  Put(record);
}

void SessionRecorder::OnErrorReport(const std::string& text, const std::string& button) {
  Record record = Base(RecordEvent::ErrorReport);
  // The reader's errors quote an answer line with the access code masked.
  record.detail = text;
  record.answer = button;
  Put(record);
}

}  // namespace zmt
