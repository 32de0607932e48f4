#pragma once
// A text file the operator's own tools wrote: a devices list a spreadsheet
// saved, a plan from a Windows editor. Such a file is UTF-8, with or
// without a byte-order mark, or, from a Hungarian Windows, 8-bit text in
// Windows-1250; its lines end in LF, CR LF or CR alone. The lines are cut
// from the bytes as read, so every limit a parser sets on a file or a line
// counts the bytes the user wrote, whatever the text grows to as UTF-8.
#include <string>
#include <string_view>

namespace zmt {

class UserFileLines {
 public:
  // The encoding is decided once for the whole file: a line of plain ASCII
  // says nothing about it, and one accent that is no UTF-8 makes every
  // other 8-bit byte of the file Windows-1250 too. A byte-order mark is
  // skipped either way.
  explicit UserFileLines(std::string_view bytes);

  // The next line's bytes without their end; false after the last line.
  bool Next(std::string_view& line);

  // A line's text as UTF-8.
  std::string Text(std::string_view line) const;

  bool IsWindows1250() const { return windows1250_; }

 private:
  std::string_view rest_;
  bool windows1250_ = false;
};

}  // namespace zmt
