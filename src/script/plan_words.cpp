/*
 * Cuts a plan line into words in one pass, stopping at a comment and keeping a quoted stretch
 * together. The words are views into the line, which must outlive them.
 */
#include "script/plan_words.h"

#include "script/command_words.h"
#include "script/script_texts.h"
#include "script/words.h"

namespace zmt {

std::variant<std::vector<PlanWord>, std::string> SplitPlanWords(std::string_view line) {
  std::vector<PlanWord> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at == line.size()) break;
    if (line[at] == '#') break;
    if (line[at] == '"') {
      const std::size_t close = line.find('"', at + 1);
      if (close == std::string_view::npos) return std::string(script_texts::kQuoteUnclosed);
      if (close + 1 < line.size() && !IsBlank(line[close + 1])) {
        // Quotes the word along with the character that touches its closing quote: for "ab"c the
        // length is 3+2-0, five characters.
        return script_texts::kQuoteNotAlone + Quoted(line.substr(at, close + 2 - at)) + ".";
      }
      // Quotes are dropped but remembered, so an empty word is possible here.
      words.push_back({line.substr(at + 1, close - at - 1), true});
      at = close + 1;
      continue;
    }
    const std::size_t begin = at;
    while (at < line.size() && !IsBlank(line[at])) ++at;
    words.push_back({line.substr(begin, at - begin), false});
  }
  return words;
}

}  // namespace zmt
