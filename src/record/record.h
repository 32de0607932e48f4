#pragma once
// One record of a session with a device: what was sent, what came back and
// whether it held. Every program that keeps a record of a session writes
// these fields, so a record of the command line and of the window read the
// same (docs/records.md).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "record/measurement.h"

namespace zmt {

enum class RecordEvent {
  Link,        // the link did not open, or ended during the run
  ServiceIn,   // the service request and its confirmation
  Command,     // one command and its answer
  ServiceOut,  // ":NORM;" written, or the device left service mode by itself
  LinkBack,    // a lost link was opened again and the device is in service mode again
  // The window's session record adds what the operator sees and does.
  LinkOpen,       // the link opened
  LinkClose,      // the operator closed the link
  Write,          // bytes written to the device; the service request by its caption only
  Answer,         // one answer line and what the answer field showed once it was handled
  Box,            // a message box and the button that closed it
  ErrorReport,    // an error report and the operator's choice
  RecordStopped,  // the record's last line, when it stopped at a limit
};

enum class Verdict {
  Ok,           // answered as expected (or with no expectation, not refused)
  Failed,       // an expectation did not hold, or the answer could not be read
  Refused,      // the device answered "*" where nothing said it would
  NoAnswer,     // nothing within the time allowed
  LeftService,  // the device went back to normal mode by itself
  LinkFailed,   // the link could not be opened
  LinkLost,     // the link ended during the run
  Interrupted,  // the run was ended from outside (Ctrl-C, SIGTERM)
  // A line came that the run cannot be sure of: cut at the 4096-byte bound,
  // or one nobody asked for, after which no answer can be told apart from
  // the one to an earlier command.
  Uncertain,
};

// What a verdict means for the run's exit code: 0 held, 1 a command failed,
// 2 the device did not serve, 3 no link. A run ends with its worst.
int ExitClass(Verdict verdict);

struct Record {
  std::string device;  // the link: "tcp:HOST:PORT" or "serial:PATH"
  std::string label;   // the operator's name for the device; may be empty
  int address = 0;     // machine address
  // The device's own identifier (GDN, decimal) once a run or the window has
  // read it; empty before.
  std::string identifier;
  int pass = 1;  // which run of the commands, from 1
  int line = 0;  // the script's line; 0 for commands from the command line
  RecordEvent event = RecordEvent::Command;
  std::string command;             // as written on the wire; never the access code
  std::optional<std::string> raw;  // the answer line's bytes, when one came
  // Per byte of `raw`: part of the access code, which a record shows only
  // as its mask. Empty: nothing masked.
  std::vector<bool> rawMasked;
  std::string answer;  // UTF-8: the decoded text as the window shows it
  std::string expect;  // the expectation as written; empty: none
  Verdict verdict = Verdict::Ok;
  std::string detail;  // UTF-8: why it failed, or what happened
  std::int64_t elapsedMs = 0;
  // A step that measures (a named reading with limits, an operator's
  // answer) carries what it measured.
  std::optional<Measurement> measurement;
};

}  // namespace zmt
