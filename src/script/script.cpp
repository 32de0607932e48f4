/*
 * Reads a script's bytes into a list of steps, or into the first error with its line number. Input
 * from a descriptor or file is gathered in a ScriptText up to the size limit and then parsed as a
 * whole. ParseScript takes one line at a time, checks it for length and control characters, cuts
 * off the comment, and offers it to ParsePlanLine before reading it as a wait or a command. The
 * line parsers return plain messages; ParseScript adds the line number, with 0 for faults of the
 * whole script.
 */
#include "script/script.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/integer_text.h"
#include "core/user_file_text.h"
#include "core/utf8.h"
#include "script/plan_statements.h"
#include "script/script_texts.h"
#include "script/words.h"

namespace zmt {
namespace {

namespace st = script_texts;

bool IsWord(std::string_view word, std::string_view lower) {
  if (word.size() != lower.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lower[i]) return false;
  }
  return true;
}

// The limit is narrowed to 32 bits for printing, so a limit passed here must fit in that.
std::string Limit(const char* before, std::int64_t limit, const char* after) {
  return before + DecimalText(static_cast<std::int32_t>(limit)) + after;
}

// A control character would reach the operator's terminal inside a
// message; C1 too: an 8-bit ESC, CSI or DCS steers a terminal as its 7-bit
// form.
std::optional<std::string> ControlCharacterIn(std::string_view line) {
  static const char kHex[] = "0123456789ABCDEF";
  for (std::size_t at = 0; at < line.size();) {
    const auto ch = Utf8CharacterAt(line, at);  // the line is UTF-8 (UserFileLines::Text)
    at += ch->length;
    // A tab is let through because it is an ordinary blank between words.
    if (ch->code == '\t' || !IsControlCharacter(ch->code)) continue;
    // The character is named by its code, one hex digit per four bits: ESC, 27, gives 1 and B, so
    // "0x1B". The C1 codes below are written in the U+ form, 0x9B as "U+009B".
    if (ch->code < 0x80) {
      return std::string(st::kControlCharacter) + "0x" + kHex[ch->code >> 4] + kHex[ch->code & 15] +
             ".";
    }
    return std::string(st::kControlCharacter) + "U+00" + kHex[(ch->code >> 4) & 15] +
           kHex[ch->code & 15] + ".";
  }
  return std::nullopt;
}

// Takes exactly one number, in milliseconds. Both 0 and the maximum itself are allowed.
std::variant<Step, std::string> ParseWait(const std::vector<std::string_view>& words) {
  const std::string wanted = Limit(st::kWaitWanted, kMaxWaitMs, st::kWaitWantedEnd);
  if (words.size() < 2) return st::kWaitMissing + wanted;
  if (words.size() > 2) return st::kWaitExtra + Quoted(words[2]) + ".";
  const auto ms = TryReadInteger(words[1]);
  if (!ms || *ms < 0 || *ms > kMaxWaitMs) {
    return std::string(st::kWaitWord) + ": " + Quoted(words[1]) + st::kWaitBad + wanted;
  }
  // The wait alternative is made in place: a finished WaitStep moved into
  // the Step made GCC 12, with the sanitizers, warn that the command
  // alternative's text might be read.
  std::variant<CommandStep, WaitStep, IdentifyStep, AssignStep, AskStep> what(
      std::in_place_type<WaitStep>, WaitStep{*ms});
  return Step{0, std::move(what)};
}

// Reads CODE [PARAM] [expect ...]. Whether the row needs a parameter or must have none is left to
// PlanCommand, so a missing or needless one is reported from there.
std::variant<Step, std::string> ParseCommand(const std::vector<std::string_view>& words) {
  std::size_t at = 1;
  std::optional<std::string_view> parameter;
  // "CH expect ..." lacks its parameter; it does not have "expect" as one.
  if (at < words.size() && !IsWord(words[at], st::kExpectWord)) parameter = words[at++];
  auto planned = PlanCommand(words[0], parameter);
  if (auto* error = std::get_if<PlanError>(&planned)) return std::move(error->message);
  CommandStep step{std::move(std::get<PlannedCommand>(planned)), std::nullopt, std::nullopt};
  if (at < words.size()) {
    if (!IsWord(words[at], st::kExpectWord)) {
      return std::string(words[0]) + ": " + st::kExtraWord + Quoted(words[at]) + ".";
    }
    // The expectation's text runs from the end of "expect" to the end of the last word, which
    // leaves a trailing comment out. With nothing after "expect" the two pointers are equal, and
    // ParseExpectation reports the empty text.
    const char* begin = words[at].data() + words[at].size();
    const char* end = words.back().data() + words.back().size();
    auto expect = ParseExpectation(step.command.row,
                                   std::string_view(begin, static_cast<std::size_t>(end - begin)));
    if (auto* error = std::get_if<PlanError>(&expect)) return std::move(error->message);
    step.expect = std::move(std::get<Expectation>(expect));
  }
  return Step{0, std::move(step)};
}

}  // namespace

// Stops at the first error, so a Script is returned only when every line was read.
std::variant<Script, ScriptError> ParseScript(std::string_view bytes) {
  if (bytes.size() > kMaxScriptBytes) {
    return ScriptError{0, Limit(st::kScriptTooLarge, kMaxScriptBytes, st::kScriptTooLargeUnit)};
  }
  UserFileLines lines(bytes);
  Script script;
  int number = 0;
  std::string_view raw;
  while (lines.Next(raw)) {
    // Counts blank and comment lines too, so that the number agrees with what an editor shows.
    ++number;
    // The limit counts the bytes as written: a line of Windows-1250 accents
    // grows as UTF-8, and is held to the limit of the file's other lines.
    if (raw.size() > kMaxScriptLineBytes) {
      return ScriptError{number,
                         Limit(st::kLineTooLong, kMaxScriptLineBytes, st::kLineTooLongUnit)};
    }
    const std::string line = lines.Text(raw);
    // Must come before the parsers, since their messages quote words of the line.
    if (auto fault = ControlCharacterIn(line)) return ScriptError{number, std::move(*fault)};

    // The words are views into "line", which lives only for this round of the loop.
    std::vector<std::string_view> words = SplitWords(line);
    for (std::size_t i = 0; i < words.size(); ++i) {
      // Only a word that begins with # starts a comment; "a#b" stays a word.
      if (words[i].starts_with('#')) {
        words.resize(i);
        break;
      }
    }
    if (words.empty()) continue;
    std::variant<Step, std::string> step;
    if (auto planLine = ParsePlanLine(words, line)) {
      if (auto* error = std::get_if<std::string>(&*planLine)) {
        return ScriptError{number, std::move(*error)};
      }
      if (auto* declaration = std::get_if<Declaration>(&*planLine)) {
        // Rules of the whole plan stand above its steps, each once, so that
        // nobody reads a step as running under a rule written below it.
        const bool named = declaration->name.has_value();
        // An empty name can mean "not yet given" because ParseDeclaration refuses an empty one.
        if (!script.steps.empty() || (named ? !script.name.empty() : script.reconnect)) {
          return ScriptError{number, named ? st::kPlanPlace : st::kReconnectPlace};
        }
        if (named) script.name = std::move(*declaration->name);
        // Joined with "or", so a plan line after "reconnect" does not clear the flag.
        script.reconnect = script.reconnect || declaration->reconnect;
        continue;
      }
      step = std::get<Step>(std::move(*planLine));
    } else {
      step = IsWord(words[0], st::kWaitWord) ? ParseWait(words) : ParseCommand(words);
    }
    if (auto* error = std::get_if<std::string>(&step))
      return ScriptError{number, std::move(*error)};
    // Tested before adding, so a script with exactly the maximum number of steps is accepted.
    if (script.steps.size() == kMaxScriptSteps) {
      return ScriptError{number, Limit(st::kTooManySteps, kMaxScriptSteps, st::kTooManyStepsUnit)};
    }
    script.steps.push_back(std::move(std::get<Step>(step)));
    script.steps.back().line = number;
  }
  // Declarations alone do not make a script; at least one step is needed.
  if (script.steps.empty()) return ScriptError{0, st::kEmptyScript};
  return script;
}

std::string ErrorText(const ScriptError& error) {
  if (error.line <= 0) return error.message;
  return DecimalText(error.line) + st::kLine + error.message;
}

// Keeps at most one byte more than the limit: enough for the text to count as too large, without
// holding the rest. With 10 bytes left below the limit, a chunk of 64 adds 11 and the result is
// false. The stored size never passes that mark, so "room" cannot wrap below zero.
bool ScriptText::Add(std::string_view chunk) {
  const std::size_t room = kMaxScriptBytes + 1 - text_.size();
  text_.append(chunk.substr(0, room));
  return text_.size() <= kMaxScriptBytes;
}

// Reads until the end or until the text is too large; what was gathered is parsed in both cases.
// The descriptor stays open and belongs to the caller.
std::variant<Script, ScriptError> ReadScript(int fd) {
  ScriptText text;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal is no failure and is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return ScriptError{0, st::kCannotRead + std::string(std::strerror(errno))};
    if (got == 0 || !text.Add(std::string_view(buffer, static_cast<std::size_t>(got)))) break;
  }
  return text.Parse();
}

std::variant<Script, ScriptError> ReadScriptFile(const std::string& path) {
  // O_CLOEXEC keeps the descriptor from passing to a program started by exec meanwhile.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return ScriptError{0, st::kCannotOpen + path + ": " + std::string(std::strerror(errno))};
  }
  // The result is complete, error text included, before the file is closed, so close cannot
  // disturb the errno it reports.
  auto result = ReadScript(fd);
  ::close(fd);
  return result;
}

}  // namespace zmt
