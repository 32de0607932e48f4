/*
 * Reads the lines that a plan adds to a script and turns each into a step, a declaration or an
 * error text. ParsePlanLine first decides from the plain words whether the line belongs here, and
 * only then splits it again with quotes respected and hands it to the parser of its statement.
 * Those parsers address words by fixed position and share helpers for texts, measurement rules and
 * timeouts, which return an error for the caller to pass on. Steps leave with line number 0, which
 * ParseScript fills in.
 */
#include "script/plan_statements.h"

#include "core/integer_text.h"
#include "protocol/catalogue.h"
#include "script/command_words.h"
#include "script/plan_words.h"
#include "script/script_texts.h"

namespace zmt {
namespace {

namespace st = script_texts;

// Folds A to Z in the word only; the second argument must be lower case already.
bool IsWord(std::string_view word, std::string_view lower) {
  if (word.size() != lower.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lower[i]) return false;
  }
  return true;
}

// A quoted word is data and never a keyword, so a name or question may be spelled like one.
bool IsKeyword(const PlanWord& word, std::string_view lower) {
  return !word.quoted && IsWord(word.text, lower);
}

std::string Extra(std::string_view statement, const PlanWord& word) {
  return std::string(statement) + st::kExtra + Quoted(word.text) + ".";
}

// Where "measure" stands in a command's words: after the code, or after
// its parameter.
std::size_t MeasureAt(const std::vector<std::string_view>& words) {
  // 0 can stand for "not found" because word 0 is the code itself. Only positions 1 and 2 are
  // searched, so the same word further on does not turn a line into a measurement.
  for (std::size_t i = 1; i < words.size() && i <= 2; ++i) {
    if (IsWord(words[i], st::kMeasureWord)) return i;
  }
  return 0;
}

std::string KnownUnits() {
  std::string known;
  for (const char* unit : kUnits) {
    known += known.empty() ? "" : ", ";
    known += unit;
  }
  return known;
}

// Lists the codes by the same test that ParseMeasure applies, so the message names exactly the
// rows it would accept.
std::string NumericCodes() {
  std::string codes;
  for (const Command& command : Commands) {
    if (command.answerFormat != AnswerFormat::Hex) continue;
    codes += codes.empty() ? "" : ", ";
    codes += command.code;
  }
  return codes + ".";
}

// Returns the error, so nothing means success and the text is then in "into". Only a pair of
// quotes with nothing between them gives an empty word.
std::optional<std::string> Text(std::string_view statement, const PlanWord& word,
                                std::string& into) {
  if (word.text.empty()) return std::string(statement) + st::kEmptyText;
  into = word.text;
  return std::nullopt;
}

// NAME UNIT LOW..HIGH from `at` on.
std::variant<MeasureRule, std::string> Measure(std::string_view statement,
                                               const std::vector<PlanWord>& words, std::size_t at,
                                               const char* usage) {
  if (words.size() < at + 3) return std::string(usage);
  // The limits are read first because ParseLimits makes the rule that the name and unit are then
  // put into. A line with several mistakes therefore reports bad limits before an empty name.
  auto limits = ParseLimits(words[at + 2].text);
  if (auto* error = std::get_if<std::string>(&limits)) {
    return std::string(statement) + ": " + *error;
  }
  MeasureRule rule = std::get<MeasureRule>(std::move(limits));
  if (auto error = Text(statement, words[at], rule.name)) return *error;
  const std::string_view unit = words[at + 1].text;
  bool known = false;
  // Units must match exactly, case included.
  for (const char* u : kUnits) known = known || unit == u;
  if (!known) {
    return std::string(statement) + ": " + st::kUnknownUnit + Quoted(unit) + st::kKnownUnits +
           KnownUnits() + ".";
  }
  rule.unit = unit;
  return rule;
}

// [timeout S] at the end, from `at` on.
std::variant<std::int64_t, std::string> Timeout(std::string_view statement,
                                                const std::vector<PlanWord>& words,
                                                std::size_t at) {
  // Callers have made sure there are at least "at" words, so equality means that no timeout was
  // written and the default holds. The result is in milliseconds: "timeout 5" gives 5000, provided
  // the maximum allows it.
  if (at == words.size()) return kDefaultQuestionSeconds * 1000;
  if (!IsKeyword(words[at], st::kTimeoutWord)) return Extra(statement, words[at]);
  if (at + 1 == words.size()) return std::string(st::kTimeoutMissing);
  const auto seconds = TryReadDecimal(words[at + 1].text);
  // The range is checked before the multiplication by 1000, which keeps a huge number from
  // overflowing.
  if (!seconds || *seconds < 1 || *seconds > kMaxQuestionSeconds) {
    return st::kTimeoutBad + Quoted(words[at + 1].text) + ".";
  }
  if (at + 2 < words.size()) return Extra(statement, words[at + 2]);
  return *seconds * 1000;
}

// The 0 is a placeholder for the line number, which is not known here.
Step MakeStep(std::variant<CommandStep, WaitStep, IdentifyStep, AssignStep, AskStep> what) {
  return Step{0, std::move(what)};
}

// Needs "measure" as word 1 or 2, which ParsePlanLine has checked. In "CODE measure ..." "at"
// stays 1; in "CODE P measure ..." P becomes the parameter and "at" moves to 2. Either way the
// name, unit and limits follow at at+1 to at+3.
PlanLine ParseMeasure(const std::vector<PlanWord>& words) {
  const std::string_view code = words[0].text;
  std::size_t at = 1;
  std::optional<std::string_view> parameter;
  if (!IsKeyword(words[at], st::kMeasureWord)) parameter = words[at++].text;
  auto planned = PlanCommand(code, parameter);
  if (auto* error = std::get_if<PlanError>(&planned)) return std::move(error->message);
  CommandStep step{std::get<PlannedCommand>(std::move(planned)), std::nullopt, std::nullopt};
  // Limits are compared with a number, so only rows with a HEX answer qualify. The row is known
  // only once the command has been planned.
  if (Commands.at(static_cast<std::size_t>(step.command.row)).answerFormat != AnswerFormat::Hex) {
    return st::kMeasureNotNumeric + NumericCodes();
  }
  auto rule = Measure(st::kMeasureWord, words, at + 1, st::kMeasureUsage);
  if (auto* error = std::get_if<std::string>(&rule)) return std::move(*error);
  // Word at+4 is the first one too many. "expect" there gets its own message, since a command has
  // either a measurement or an expectation.
  if (words.size() > at + 4) {
    if (IsKeyword(words[at + 4], st::kExpectWord)) return std::string(st::kMeasureAndExpect);
    return Extra(st::kMeasureWord, words[at + 4]);
  }
  step.measure = std::get<MeasureRule>(std::move(rule));
  return MakeStep(std::move(step));
}

// Two forms: "counter" with one text, kept as the path, and a question to the operator. Only the
// question may be followed by a timeout.
PlanLine ParseAssign(const std::vector<PlanWord>& words) {
  if (words.size() < 3) return std::string(st::kAssignUsage);
  AssignStep step;
  if (IsKeyword(words[1], "counter")) {
    step.source = AssignStep::Source::Counter;
    if (auto error = Text(st::kAssignWord, words[2], step.path)) return *error;
    if (words.size() > 3) return Extra(st::kAssignWord, words[3]);
    return MakeStep(std::move(step));
  }
  if (!IsKeyword(words[1], st::kAskWord)) return std::string(st::kAssignUsage);
  step.source = AssignStep::Source::Operator;
  if (auto error = Text(st::kAssignWord, words[2], step.question)) return *error;
  auto timeout = Timeout(st::kAssignWord, words, 3);
  if (auto* error = std::get_if<std::string>(&timeout)) return std::move(*error);
  step.timeoutMs = std::get<std::int64_t>(timeout);
  return MakeStep(std::move(step));
}

// "next" marks where the optional timeout may begin: 3 after a yes/no question, 6 after a value,
// whose name, unit and limits fill words 2 to 4 and whose question is word 5.
PlanLine ParseAsk(const std::vector<PlanWord>& words) {
  if (words.size() < 3) return std::string(st::kAskUsage);
  AskStep step;
  std::size_t next = 0;
  if (IsKeyword(words[1], "yesno")) {
    step.kind = AskStep::Kind::YesNo;
    if (auto error = Text(st::kAskWord, words[2], step.question)) return *error;
    // A yes/no question has no name of its own, so its text serves as the name of the measurement.
    step.measure.name = step.question;
    next = 3;
  } else if (IsKeyword(words[1], "value")) {
    step.kind = AskStep::Kind::Value;
    auto rule = Measure(st::kAskWord, words, 2, st::kAskUsage);
    if (auto* error = std::get_if<std::string>(&rule)) return std::move(*error);
    step.measure = std::get<MeasureRule>(std::move(rule));
    // Measure has only ensured words 0 to 4; the question needs a sixth.
    if (words.size() < 6) return std::string(st::kAskUsage);
    if (auto error = Text(st::kAskWord, words[5], step.question)) return *error;
    next = 6;
  } else {
    return std::string(st::kAskUsage);
  }
  auto timeout = Timeout(st::kAskWord, words, next);
  if (auto* error = std::get_if<std::string>(&timeout)) return std::move(*error);
  step.timeoutMs = std::get<std::int64_t>(timeout);
  return MakeStep(std::move(step));
}

// Sets either the name or the reconnect flag, never both. ParseScript tells the two apart by
// whether there is a name.
PlanLine ParseDeclaration(const std::vector<PlanWord>& words) {
  Declaration declaration;
  if (IsKeyword(words[0], st::kReconnectWord)) {
    if (words.size() > 1) return Extra(st::kReconnectWord, words[1]);
    declaration.reconnect = true;
    return declaration;
  }
  if (words.size() < 2) return std::string(st::kPlanMissing);
  std::string name;
  if (auto error = Text(st::kPlanWord, words[1], name)) return *error;
  if (words.size() > 2) return Extra(st::kPlanWord, words[2]);
  declaration.name = std::move(name);
  return declaration;
}

}  // namespace

// Splits at the first "..", so the single dots of decimals do no harm: "4.5..5.5" splits at 3 into
// "4.5" and "5.5". Equal limits are accepted, and the written form is kept beside the numbers.
std::variant<MeasureRule, std::string> ParseLimits(std::string_view word) {
  const std::size_t dots = word.find("..");
  const auto bad = [&] { return Quoted(word) + st::kBadLimits; };
  if (dots == std::string_view::npos) return bad();
  const auto low = TryReadDecimalFraction(word.substr(0, dots));
  const auto high = TryReadDecimalFraction(word.substr(dots + 2));
  if (!low || !high) return bad();
  if (*low > *high) return Quoted(word) + st::kLimitsReversed;
  MeasureRule rule;
  rule.low = *low;
  rule.high = *high;
  rule.written = word;
  return rule;
}

// plainWords must not be empty, since its first word is read at once; ParseScript skips blank and
// comment lines beforehand.
std::optional<PlanLine> ParsePlanLine(const std::vector<std::string_view>& plainWords,
                                      std::string_view line) {
  const std::string_view first = plainWords.front();
  const bool measure = MeasureAt(plainWords) != 0;
  const bool statement = IsWord(first, st::kPlanWord) || IsWord(first, st::kReconnectWord) ||
                         IsWord(first, st::kIdentifyWord) || IsWord(first, st::kAssignWord) ||
                         IsWord(first, st::kAskWord);
  if (!measure && !statement) return std::nullopt;
  // Split with quotes only after the line is known to belong here, so an open quote in an ordinary
  // command or wait does not become an error.
  auto split = SplitPlanWords(line);
  if (auto* error = std::get_if<std::string>(&split)) return PlanLine(std::move(*error));
  const auto& words = std::get<std::vector<PlanWord>>(split);
  if (IsWord(first, st::kIdentifyWord)) {
    if (words.size() > 1) return PlanLine(st::kIdentifyExtra + Quoted(words[1].text) + ".");
    return PlanLine(MakeStep(IdentifyStep{}));
  }
  if (IsWord(first, st::kAssignWord)) return ParseAssign(words);
  if (IsWord(first, st::kAskWord)) return ParseAsk(words);
  // Statements are dealt with before measurements, so "measure" as a later word of a statement
  // does not make it a measured command.
  if (statement) return ParseDeclaration(words);
  // The quoted split may see the line otherwise: "measure" must still stand
  // where the plain words had it.
  if (words.size() < 2 || (!IsKeyword(words[1], st::kMeasureWord) &&
                           (words.size() < 3 || !IsKeyword(words[2], st::kMeasureWord)))) {
    return PlanLine(std::string(st::kMeasureUsage));
  }
  return ParseMeasure(words);
}

}  // namespace zmt
