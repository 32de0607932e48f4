#pragma once
// How much of the log the console keeps. A console left on a bench for days
// with a chattering device would otherwise grow until the system kills it;
// no working day comes near the limit (half a million lines is a reading
// every ten seconds for two months, or ten a second for fourteen hours), so
// within it the operator keeps every line. Past either limit the oldest
// lines go, down to 15/16 of it, so the cost of dropping them (it touches
// the whole text) comes once in tens of thousands of lines; the log's first
// line then says, once, that older lines were dropped.
#include <cstddef>
#include <string>

#include "core/texts.h"

namespace zmt {

struct LogLimit {
  // About 110 bytes a line in the window, text included, at these lines'
  // usual length; at most 32 MB of text (16 Mi characters of UTF-16) however
  // long the lines. bench/log_long_run: 55 to 85 MB over six million lines.
  std::size_t lines = 500'000;
  std::size_t characters = std::size_t{16} << 20;

  bool PassedBy(std::size_t lineCount, std::size_t characterCount) const {
    return lineCount > lines || characterCount > characters;
  }
  // What a trim leaves at most.
  std::size_t KeptLines() const { return lines - lines / 16; }
  std::size_t KeptCharacters() const { return characters - characters / 16; }

  // The line that says older lines were dropped.
  std::string Notice() const {
    const std::string digits = std::to_string(lines);
    std::string grouped;  // "500 000", as Hungarian groups thousands
    for (std::size_t i = 0; i < digits.size(); ++i) {
      if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
      grouped += digits[i];
    }
    return texts::kLogTrimmedBefore + grouped + texts::kLogTrimmedAfter;
  }
};

}  // namespace zmt
