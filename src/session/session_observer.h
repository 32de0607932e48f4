#pragma once
// What happens in a session with the device, as the window lives it, for
// whoever watches: the session record, and later others (a live graph fed by
// the log). The decorators over the controls and the port tell every
// observer; none of them ever sees the service request's bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "core/controls.h"
#include "protocol/reading.h"

namespace zmt {

// One answer line as the reader cut it, with the bytes that belong to the
// access code (a device that echoes the service request sends it back).
struct ReceivedLine {
  std::string raw;
  std::vector<bool> masked;  // per byte of raw; empty: none
};

enum class LinkEnd {
  Operator,  // the console closed it: the operator's untick, another link
  Failed,    // it did not open
  Lost,      // it ended by itself
};

// Every callback has an empty default, so an observer takes only what it needs.
class SessionObserver {
 public:
  virtual ~SessionObserver() = default;
  // device: "tcp:HOST:PORT" or "serial:PATH"
  virtual void OnLinkOpened(const std::string& /*device*/) {}
  // detail: the operator's description of a failure or a loss; empty for Operator
  virtual void OnLinkEnded(const std::string& /*device*/, LinkEnd /*why*/,
                           const std::string& /*detail*/) {}
  // A text written to the device (a command, ":NORM;").
  virtual void OnWritten(const std::string& /*bytes*/) {}
  // The service request went out for this machine address.
  virtual void OnServiceRequest(std::uint8_t /*address*/) {}
  // The answer field's text, each time the console sets it.
  virtual void OnAnswerShown(const std::string& /*text*/) {}
  // The answer lines as the reader cut them, once the event that brought
  // them was handled. A line whose end may still prove to begin the access
  // code (one that holds CR LF) waits for the next bytes, at the latest
  // until its link or the port ends; `more`: such a line of these events
  // still waits.
  virtual void OnAnswerLines(const std::vector<ReceivedLine>& /*lines*/, bool /*more*/) {}
  virtual void OnLogLine(const std::string& /*line*/) {}
  // An answer as a number (or a refusal), told as the decoder shows it,
  // before the lines of its event are told.
  virtual void OnReading(const Reading& /*reading*/) {}
  // A message box, once closed, and its button.
  virtual void OnBox(MessageKind /*kind*/, const std::string& /*text*/,
                     const std::string& /*button*/) {}
  // An error report, once answered, and the button the operator chose.
  virtual void OnErrorReport(const std::string& /*text*/, const std::string& /*button*/) {}
};

class SessionObservers {
 public:
  void Add(SessionObserver& observer) { list_.push_back(&observer); }

  // An observer's failure must not change what the window does, so it
  // stops at the observer.
  template <typename Call>
  void Tell(Call call) const {
    for (SessionObserver* observer : list_) {
      try {
        call(*observer);
      } catch (...) {
      }
    }
  }

 private:
  std::vector<SessionObserver*> list_;
};

}  // namespace zmt
