#pragma once
// The session record: every event of the window's session as one JSON line,
// in the fields zmtctl's records have (docs/records.md).
#include <functional>
#include <optional>
#include <string>

#include "record/record.h"
#include "record/record_format.h"
#include "session/session_observer.h"
#include "session/session_record_file.h"

namespace zmt {

class SessionRecorder : public SessionObserver {
 public:
  using Clock = std::function<RecordTime()>;
  explicit SessionRecorder(SessionRecordFile& file, Clock clock = {});

  void OnLinkOpened(const std::string& device) override;
  void OnLinkEnded(const std::string& device, LinkEnd why, const std::string& detail) override;
  void OnWritten(const std::string& bytes) override;
  void OnServiceRequest(std::uint8_t address) override;
  void OnAnswerShown(const std::string& text) override;
  void OnAnswerLines(const std::vector<ReceivedLine>& lines, bool more) override;
  void OnReading(const Reading& reading) override;
  void OnBox(MessageKind kind, const std::string& text, const std::string& button) override;
  void OnErrorReport(const std::string& text, const std::string& button) override;

 private:
  Record Base(RecordEvent event) const;
  void Put(const Record& record);

  SessionRecordFile& file_;
  Clock clock_;
  std::string device_;
  int address_ = 0;    // of the last service request
  std::string shown_;  // the answer field's text now
  // Whether the field was set since lines were last told, and whether its
  // text may come from a line that held the access code: then the record
  // shows kMaskedText in its place until the field is set again.
  bool shownChanged_ = false;
  bool shownMasked_ = false;
  // The device's identifier (GDN, decimal) once read, on every record from
  // the answer that brought it on. A link to another device, or a service
  // request to another address, may reach another device: it is forgotten
  // there. One read from a line that held the access code is not taken.
  std::string identifier_;
  std::optional<std::string> identifierRead_;  // until its line is told
};

}  // namespace zmt
