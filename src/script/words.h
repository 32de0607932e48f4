#pragma once
// A line's words: separated by blanks and tabs, never empty.
#include <string_view>
#include <vector>

namespace zmt {

bool IsBlank(char c);
std::vector<std::string_view> SplitWords(std::string_view text);

}  // namespace zmt
