#pragma once
// The log as a text file: UTF-8, one entry a line, each ended by a newline,
// so the file reads the same in an editor, `wc -l` and a script.
#include <string>
#include <vector>

namespace zmt {

// A line separator or paragraph separator inside an entry (the window joins
// its lines with them, an operator may paste them) ends a line in the file
// as it does on the screen; anything else is written as it stands.
std::string LogFileText(const std::vector<std::string>& lines);

}  // namespace zmt
