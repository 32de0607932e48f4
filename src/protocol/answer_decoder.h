#pragma once
// The answer decoder: one answer line, read by the answer format of the
// command last written, into the answer field and, for answers that carry
// data, a log line.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/console_state.h"

namespace zmt {

struct DecodedAnswer {
  std::string text;  // for edtRecieve, UTF-8
  bool logged;       // whether the answer also goes to the log
};

// Raises ConvertError for a piece that is no integer text, ListIndexError
// for a choice index outside its list. "*" is not handled here.
DecodedAnswer DecodeAnswer(std::string_view line, std::string_view format,
                           const ParamKindList& kinds);

// The fields of a GP answer (the parameter record): the address as a number,
// the others as the choice texts of BR, PW and CH. Raises as DecodeAnswer
// does, for the first field that fails, read from the left.
struct ParameterRecordFields {
  std::int32_t address;
  std::string baud, power, channel;
};
ParameterRecordFields DecodeParameterRecord(std::string_view line, const ParamKindList& kinds);

// ProcessAnswer: nothing before the first command; "*" is the refusal.
void ProcessAnswer(const Console& console, std::string_view line);

}  // namespace zmt
