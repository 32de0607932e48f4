#pragma once
// The words of a plan statement: separated by blanks and tabs, where a word
// that begins with a double quote runs to the next one and may hold blanks
// ("Tápfeszültség", "ADC 1"). A word that begins with # outside quotes
// begins a comment. The older statements (commands, wait) keep their plain
// words, so a quote in them means what it always meant.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zmt {

struct PlanWord {
  std::string_view text;  // without the quotes
  bool quoted = false;
};

// The words, or why the line cannot be read (a quote left open, a quoted
// word with no blank after it), in Hungarian.
std::variant<std::vector<PlanWord>, std::string> SplitPlanWords(std::string_view line);

}  // namespace zmt
