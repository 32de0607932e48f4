#pragma once
// The answer decoder: one answer line, read by the answer format of the
// command last written, into the answer field and, for answers that carry
// data, a log line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/console_state.h"
#include "core/errors.h"
#include "protocol/catalogue.h"
#include "protocol/reading.h"

namespace zmt {

// A piece of an answer line that is no integer text, and where it lies in
// the line: the reader quotes it again from the line with the access code's
// bytes masked, so that no report of it carries the code.
class AnswerPieceError : public ConvertError {
 public:
  AnswerPieceError(std::string_view line, std::size_t from, std::size_t length, std::string prefix);
  // The same error, quoting the same bytes of `line` (as long as the line
  // it was raised for) instead.
  ConvertError Quoting(std::string_view line) const;

 private:
  std::size_t from_;
  std::size_t length_;
  std::string prefix_;  // "$" for a hexadecimal piece
};

struct DecodedAnswer {
  std::string text;  // for edtRecieve, UTF-8
  bool logged;       // whether the answer also goes to the log
  // The number the text shows, for answers that are one (HEX).
  std::optional<std::int32_t> value = std::nullopt;
};

// Raises AnswerPieceError (a ConvertError) for a piece that is no integer text, ListIndexError
// for a choice index outside its list. "*" is not handled here.
DecodedAnswer DecodeAnswer(std::string_view line, AnswerFormat format, const ParamKindList& kinds);

// The fields of a GP answer (the parameter record): the address as a number,
// the others as the choice texts of BR, PW and CH. Raises as DecodeAnswer
// does, for the first field that fails, read from the left.
struct ParameterRecordFields {
  std::int32_t address;
  std::string baud, power, channel;
};
ParameterRecordFields DecodeParameterRecord(std::string_view line, const ParamKindList& kinds);

// ProcessAnswer: nothing before the first command; "*" is the refusal.
// Each answer it shows (a refusal too) is told to `onReading` as well, once
// the field and the log have it; a line that fails to decode tells nothing.
void ProcessAnswer(const Console& console, std::string_view line,
                   const ReadingListener& onReading = {});

}  // namespace zmt
