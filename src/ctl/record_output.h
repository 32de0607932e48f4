#pragma once
// Where the records go: standard output, one line each, in the form asked
// for, stamped with the time each was made. On a terminal a progress line
// below them tells how far a long run is; it is never written anywhere else.
#include <cstdint>
#include <cstdio>
#include <string>

#include "ctl/ctl_options.h"
#include "ctl/shared_terminal.h"
#include "record/record.h"

namespace zmt::ctl {

class RecordOutput {
 public:
  // progress: whether a progress line is wanted at all (a long run).
  // terminal: what out is written through when it may be the operator's
  // terminal too; it outlives this.
  RecordOutput(std::FILE* out, std::FILE* err, RecordForm form, bool progress,
               SharedTerminal* terminal = nullptr);

  void Write(const Record& record);
  // done of total devices or passes finished; redrawn at most every 200 ms.
  void Progress(std::size_t done, std::size_t total, std::size_t failed, std::int64_t nowMs);
  // Removes the progress line, before the summary or at the end.
  void EndProgress();
  // A line of the program's own (the summary) on the records' stream.
  void WriteLine(const std::string& line);

  // Whether every write reached the stream.
  bool Failed() const { return terminal_->Failed(); }

 private:
  void ClearProgress();
  void DrawProgress();

  SharedTerminal own_;  // out alone, when no terminal is shared
  SharedTerminal* terminal_;
  std::FILE* err_;
  RecordForm form_;
  bool progress_;
  bool headerWritten_ = false;
  std::string progressText_;
  bool progressShown_ = false;
  std::int64_t lastDraw_ = -1000000;
};

}  // namespace zmt::ctl
