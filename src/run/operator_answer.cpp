/*
 * Turns the operator's raw input into typed answers in two stages. AnswerLines gathers bytes and
 * cuts them into lines, holding back an unfinished one; ParseOperatorAnswer takes one line with
 * the kind of question and yields a value or the Hungarian text to show instead. Parsing keeps no
 * state, so a refused line leaves nothing behind for the next one.
 */
#include "run/operator_answer.h"

#include "core/integer_text.h"
#include "core/utf8.h"
#include "run/run_texts.h"

namespace zmt {
namespace {

namespace rt = run_texts;

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return lower;
}

std::optional<std::uint32_t> Identifier(std::string_view text) {
  if (text.starts_with('$')) {
    text.remove_prefix(1);
    // Eight hexadecimal digits fill 32 bits exactly, so the loop below cannot overflow: $FFFFFFFF
    // gives 4294967295. A lone $ is refused.
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
      const int digit = HexDigitValue(c);
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
  }
  // Digits only, so a sign is refused. Ten digits can still exceed 32 bits: 4294967296 passes here
  // and is stopped by the comparison before the cast.
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != text.npos) {
    return std::nullopt;
  }
  const auto value = TryReadDecimal(text);
  if (!value || *value > 0xFFFFFFFF) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

}  // namespace

std::variant<OperatorAnswer, std::string> ParseOperatorAnswer(AnswerKind kind,
                                                              std::string_view line,
                                                              std::string_view unit) {
  if (line.size() > kMaxAnswerBytes) return std::string(rt::kAnswerTooLong);
  if (!IsUtf8(line)) return std::string(rt::kAnswerNotUtf8);
  const std::string_view text = Trimmed(line);
  switch (kind) {
    case AnswerKind::YesNo: {
      const std::string word = Lower(text);
      if (word == "igen" || word == "i" || word == "yes") return OperatorAnswer(true);
      if (word == "nem" || word == "n" || word == "no") return OperatorAnswer(false);
      return std::string(rt::kAnswerYesNo);
    }
    case AnswerKind::Value: {
      std::string_view number = text;
      // The unit must match byte for byte, case included: with the unit V, "12,5 V" leaves "12,5".
      // A bare number is taken too.
      if (!unit.empty() && number.ends_with(unit)) {
        number = Trimmed(number.substr(0, number.size() - unit.size()));
      }
      if (const auto value = TryReadDecimalFraction(number)) return OperatorAnswer(*value);
      return std::string(rt::kAnswerValue);
    }
    case AnswerKind::Identifier:
      if (const auto value = Identifier(text)) return OperatorAnswer(*value);
      return std::string(rt::kAnswerIdentifier);
  }
  return std::string(rt::kAnswerYesNo);
}

void AnswerLines::Add(std::string_view bytes) { pending_.append(bytes); }

std::optional<AnswerLines::Line> AnswerLines::Next() {
  for (;;) {
    std::size_t end = scanned_;
    while (end < pending_.size() && pending_[end] != '\n' && pending_[end] != '\r') ++end;
    if (end == pending_.size()) {
      // No line end yet: keep what may still become an answer, and no more.
      if (pending_.size() > kMaxAnswerBytes) {
        // The bytes go but the flag stays: 300 bytes without a line end, then "ab" and LF, give
        // one line told as too long, not the answer "ab".
        dropping_ = true;
        pending_.clear();
      }
      // No line end lies before this position, so the next call looks only at bytes added since.
      scanned_ = pending_.size();
      return std::nullopt;
    }
    Line line;
    line.tooLong = dropping_ || end > kMaxAnswerBytes;
    if (!line.tooLong) line.text = pending_.substr(0, end);
    const bool wasDropping = dropping_;
    dropping_ = false;
    pending_.erase(0, end + 1);
    scanned_ = 0;
    // An empty line (the LF of a CR LF, a stray Enter) answers nothing.
    if (line.text.empty() && !line.tooLong && !wasDropping) continue;
    return line;
  }
}

}  // namespace zmt
