#pragma once
// What went wrong with the history's database, as the operator reads it.
#include <stdexcept>
#include <string>

namespace zmt::history {

enum class HistoryProblem {
  ReadOnly,    // the file or its folder may not be written
  Full,        // the disk is full
  Locked,      // another process held it past the bound
  Corrupt,     // garbage bytes, or a damaged database
  Newer,       // a schema version this program does not know
  Foreign,     // an SQLite database of something else
  Duplicate,   // the same run (station, device, link, start) is there already
  Unopenable,  // the path cannot be made or opened
  Missing,     // nothing to read: the file is not there
  Other,
};

struct HistoryError {
  HistoryProblem problem = HistoryProblem::Other;
  std::string text;  // one Hungarian line: the file, what happened, what to do
};

// `why`: SQLite's or the system's reason, for the problems that carry one.
HistoryError MakeHistoryError(HistoryProblem problem, const std::string& path,
                              const std::string& why = "");

// The outbox has no other way to say its database failed.
class HistoryFailure : public std::runtime_error {
 public:
  explicit HistoryFailure(HistoryError error)
      : std::runtime_error(error.text), error_(std::move(error)) {}
  const HistoryError& Error() const { return error_; }

 private:
  HistoryError error_;
};

}  // namespace zmt::history
