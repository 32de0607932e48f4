/*
 * Reads what a script writes after "expect" into an Expectation and later holds an answer line
 * against it. ParseExpectation picks the kind from the shape of the words and from the answer
 * format of the command's row, so a range or a field list is refused at once where the answer
 * could not carry it. Mismatch takes the same row again, decodes the raw line and gives either
 * nothing or one sentence with the wanted and the received. It leans on checks made while parsing,
 * such as known field keys and ranges only on HEX rows, so the two sides must change together.
 */
#include "script/expectation.h"

#include <cstddef>

#include "core/errors.h"
#include "core/integer_text.h"
#include "protocol/answer_decoder.h"
#include "protocol/catalogue.h"
#include "protocol/device_text.h"
#include "script/script_texts.h"
#include "script/words.h"

namespace zmt {
namespace {

namespace st = script_texts;
using Kind = Expectation::Kind;

// A row of -1 turns into a huge index here, and at() throws std::out_of_range instead of reading
// beside the table.
AnswerFormat FormatOf(int row) { return Commands.at(static_cast<std::size_t>(row)).answerFormat; }

// The codes whose answers have this format, for messages.
std::string CodesAnswering(AnswerFormat format) {
  std::string codes;
  for (const Command& command : Commands) {
    if (format != command.answerFormat) continue;
    codes += codes.empty() ? "" : ", ";
    codes += command.code;
  }
  return codes + ".";
}

// The ending depends on the format: HEX adds the range form before the text form, while HEXDEC
// ends with the field form and leaves text out, matching what ParseExpectation accepts.
std::string AllowedAfter(int row) {
  std::string text = st::kExpectAllowed;
  const AnswerFormat format = FormatOf(row);
  if (format == AnswerFormat::Hex) text += st::kExpectAllowedRange;
  if (format == AnswerFormat::HexDec) return text + st::kExpectAllowedFields + ".";
  return text + st::kExpectAllowedText + ".";
}

// Only the script's word is folded, and only A to Z, so the second argument must already be lower
// case: "OK" meets "ok", but nothing would meet "Ok".
bool SameNoCase(std::string_view word, std::string_view lower) {
  if (word.size() != lower.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lower[i]) return false;
  }
  return true;
}

// The word must contain "..", which the caller has tested. For "10..20" the dots are at 2, so the
// halves are "10" and "20". Both ends belong to the range, so "5..5" is accepted and "20..10" is
// refused.
std::variant<Expectation, PlanError> ParseRange(std::string_view word, Expectation e) {
  const std::size_t dots = word.find("..");
  const auto low = TryReadInteger(word.substr(0, dots));
  const auto high = TryReadInteger(word.substr(dots + 2));
  if (!low || !high || *low > *high) return PlanError{"expect: " + Quoted(word) + st::kBadRange};
  e.kind = Kind::Range;
  e.low = *low;
  e.high = *high;
  return e;
}

// The choice list a field's value must come from; nothing for address.
const std::span<const char* const>* FieldChoices(std::string_view key) {
  // The choices come from the command table itself, so a field is held to the same list as the
  // command that sets it. Keys are compared exactly, in lower case.
  if (key == "baud") return &Commands[static_cast<std::size_t>(RowOf("BR"))].choices;
  if (key == "power") return &Commands[static_cast<std::size_t>(RowOf("PW"))].choices;
  if (key == "channel") return &Commands[static_cast<std::size_t>(RowOf("CH"))].choices;
  return nullptr;
}

// Baud, power and channel are later compared as text with the decoded record, so a value that is
// not a listed choice is refused here.
std::optional<PlanError> CheckField(std::string_view word, std::string_view key,
                                    std::string_view value) {
  if (key == "address") {
    if (TryReadInteger(value)) return std::nullopt;
    return PlanError{st::kFieldNotAnInteger + Quoted(word) + "."};
  }
  const auto* choices = FieldChoices(key);
  if (!choices) return PlanError{st::kUnknownField + Quoted(word) + st::kKnownFields};
  // Gathered during the search, but used only when no choice matched.
  std::string listed;
  for (const char* choice : *choices) {
    if (value == choice) return std::nullopt;
    listed += listed.empty() ? "" : "; ";
    listed += choice;
  }
  return PlanError{st::kFieldNotAChoice + Quoted(word) + st::kFieldChoices + listed + "."};
}

// Each word splits at its first "=", so "a=b=c" has the key "a" and the value "b=c". A single bad
// word refuses the whole expectation.
std::variant<Expectation, PlanError> ParseFields(const std::vector<std::string_view>& words,
                                                 Expectation e) {
  e.kind = Kind::Fields;
  for (const std::string_view word : words) {
    const std::size_t equals = word.find('=');
    if (equals == std::string_view::npos) return PlanError{st::kNotAField + Quoted(word) + "."};
    const std::string_view key = word.substr(0, equals);
    const std::string_view value = word.substr(equals + 1);
    if (auto error = CheckField(word, key, value)) return *error;
    // A second value for the same key is refused even when it equals the first.
    for (const auto& field : e.fields) {
      if (field.first == key) return PlanError{st::kFieldTwice + Quoted(key) + "."};
    }
    // The pair copies both views into strings of its own, so the Expectation does not depend on
    // the script's line staying alive.
    e.fields.emplace_back(key, value);
  }
  return e;
}

// A range is written from its numbers, the fields as the script had them.
std::string Described(const Expectation& e) {
  switch (e.kind) {
    case Kind::Ok:
      return st::kAnswerNotRefused;
    case Kind::Refused:
      return st::kRefusal;
    case Kind::Range:
      // Both were read as 32-bit integer texts.
      return DecimalText(static_cast<std::int32_t>(e.low)) + ".." +
             DecimalText(static_cast<std::int32_t>(e.high));
    case Kind::Text:
      return Quoted(e.text);
    case Kind::Fields:
      break;
  }
  return e.written;
}

// The device's text, quoted; a lone CR or LF in it is written out, so that a
// mismatch stays one line of a record.
std::string QuotedDevice(std::string_view utf8) {
  std::string text = "„";
  AppendWithVisibleLineBreaks(text, utf8);
  return text + "”";
}

std::string Said(const std::string& expected, const std::string& came) {
  return st::kExpected + expected + st::kCame + came;
}

// Goes through every field instead of stopping at the first difference, so one sentence names all
// that differ. With address=5 wanted and 7 in the record, it sets "address=5" against "address=7";
// fields that agree are left out.
std::optional<std::string> FieldsMismatch(const Expectation& e,
                                          const ParameterRecordFields& record) {
  std::string said;
  for (const auto& [key, value] : e.fields) {
    std::string came;
    if (key == "address") {
      // Compared as numbers. An unreadable value would be an empty optional, which equals no
      // address, but CheckField has already refused such values.
      if (TryReadInteger(value) == record.address) continue;
      came = DecimalText(record.address);
    } else {
      // Whatever is neither baud nor power counts as channel here. That holds because CheckField
      // lets only the four keys through; a new key needs a branch in both places.
      came = key == "baud" ? record.baud : key == "power" ? record.power : record.channel;
      if (came == value) continue;
    }
    said += said.empty() ? "" : st::kFieldSeparator;
    const std::string named = key + "=";
    said += Said(named + value, named + came);
  }
  if (said.empty()) return std::nullopt;
  return said;
}

}  // namespace

// The order of the tests decides the meaning: "ok" and "refused" come first, then "..", then "=",
// and only what is left is a text. So those two words cannot be expected as literal answer texts.
std::variant<Expectation, PlanError> ParseExpectation(int row, std::string_view text) {
  const std::vector<std::string_view> words = SplitWords(text);
  if (words.empty()) return PlanError{st::kExpectEmpty + AllowedAfter(row)};
  Expectation e{};
  // The words are views into one text, so the span from the first word's start to the last one's
  // end keeps the blanks between them as written.
  const char* first = words.front().data();
  e.written.assign(first,
                   static_cast<std::size_t>(words.back().data() + words.back().size() - first));
  const AnswerFormat format = FormatOf(row);

  // Only a parameter record can be described by more than one word, such as "address=5 baud=9600".
  if (words.size() > 1) {
    if (format == AnswerFormat::HexDec) return ParseFields(words, std::move(e));
    return PlanError{st::kOneWordOnly + Quoted(e.written) + "; " + AllowedAfter(row)};
  }
  const std::string_view word = words.front();
  if (SameNoCase(word, "ok")) {
    e.kind = Kind::Ok;
  } else if (SameNoCase(word, "refused")) {
    e.kind = Kind::Refused;
  } else if (word.find("..") != std::string_view::npos) {
    if (format != AnswerFormat::Hex) {
      return PlanError{st::kRangeNotHere + CodesAnswering(AnswerFormat::Hex)};
    }
    return ParseRange(word, std::move(e));
  } else if (word.find('=') != std::string_view::npos) {
    if (format != AnswerFormat::HexDec) {
      return PlanError{st::kFieldsNotHere + CodesAnswering(AnswerFormat::HexDec)};
    }
    return ParseFields(words, std::move(e));
  } else if (format == AnswerFormat::HexDec) {
    // The record's text has blanks in it: no single word could match it.
    return PlanError{st::kNotAField + Quoted(word) + "; " + AllowedAfter(row)};
  } else {
    // Kept in the case it was written in, since Mismatch compares the decoded text exactly.
    e.kind = Kind::Text;
    e.text = word;
  }
  return e;
}

// Silence and refusal are settled before anything is decoded. No answer fails every kind, even an
// expected refusal, because a refusal is itself an answer.
std::optional<std::string> Mismatch(const Expectation& e, int row,
                                    std::optional<std::string_view> line,
                                    const ParamKindList& kinds) {
  const std::string expected = Described(e);
  if (!line) return Said(expected, st::kNoAnswer);
  if (*line == "*") {
    if (e.kind == Kind::Refused) return std::nullopt;
    return Said(expected, st::kRefusal);
  }
  // The raw line is quoted without decoding, so an unreadable answer gets the same kind of message
  // here as a readable one.
  if (e.kind == Kind::Refused) return Said(expected, QuotedDevice(DeviceTextToUtf8(*line)));
  try {
    if (e.kind == Kind::Fields) return FieldsMismatch(e, DecodeParameterRecord(*line, kinds));
    // Decoded for "ok" as well: an answer that cannot be read throws and so fails that expectation
    // too.
    const DecodedAnswer answer = DecodeAnswer(*line, FormatOf(row), kinds);
    const std::string& decoded = answer.text;
    switch (e.kind) {
      case Kind::Range: {
        // Ranges are allowed only after HEX answers, which are numbers.
        if (!answer.value) return Said(expected, QuotedDevice(decoded));
        // Both limits count: with 10..20 an answer of 20 passes and 21 does not.
        if (*answer.value >= e.low && *answer.value <= e.high) return std::nullopt;
        return Said(expected, decoded);
      }
      case Kind::Text:
        if (decoded == e.text) return std::nullopt;
        return Said(expected, QuotedDevice(decoded));
      // Reached for "ok", where decoding without an exception is all that was asked.
      default:
        return std::nullopt;
    }
  } catch (const ZmtError& error) {
    // The decoder's message quotes the device's bytes too.
    std::string came = st::kUnreadableAnswer + QuotedDevice(DeviceTextToUtf8(*line)) + ": ";
    AppendWithVisibleLineBreaks(came, error.what());
    return Said(expected, came);
  }
}

}  // namespace zmt
