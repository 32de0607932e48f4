#include "protocol/answer_decoder.h"

#include "core/errors.h"
#include "core/integer_text.h"
#include "core/texts.h"
#include "protocol/catalogue.h"
#include "protocol/device_text.h"

namespace zmt {
namespace {

// Characters `first` to `last` (counted from 1), as far as the line reaches.
std::string_view Characters(std::string_view line, std::size_t first, std::size_t last) {
  if (line.size() < first) return {};
  return line.substr(first - 1, last - first + 1);
}

// Characters `first` to `last` of the line, after `prefix`, as an integer.
std::int32_t ReadPiece(std::string_view line, std::size_t first, std::size_t last,
                       const std::string& prefix) {
  const std::string_view piece = Characters(line, first, last);
  const auto value = TryReadInteger(prefix + std::string(piece));
  if (!value) {
    const std::size_t from = piece.empty() ? 0 : first - 1;
    throw AnswerPieceError(line, from, piece.size(), prefix);
  }
  return *value;
}

const std::string& Choice(const ParamKindList& kinds, std::string_view code, std::int32_t index) {
  const auto& choices = kinds.at(static_cast<std::size_t>(RowOf(code))).choices;
  if (index < 0 || static_cast<std::size_t>(index) >= choices.size()) throw ListIndexError(index);
  return choices[static_cast<std::size_t>(index)];
}

std::string ParameterRecord(std::string_view line, const ParamKindList& kinds) {
  const ParameterRecordFields fields = DecodeParameterRecord(line, kinds);
  using namespace texts;
  std::string record;
  record.reserve(96);
  record.append(kRecordAddress).append(DecimalText(fields.address)).append(kRecordGap);
  record.append(kRecordBaud).append(fields.baud).append(kRecordGap);
  record.append(kRecordPower).append(fields.power).append(kRecordGap);
  record.append(kRecordChannel).append(fields.channel).append(" ");
  return record;
}

}  // namespace

AnswerPieceError::AnswerPieceError(std::string_view line, std::size_t from, std::size_t length,
                                   std::string prefix)
    // The device's bytes, shown in the report as the operator reads them.
    : ConvertError(DeviceTextToUtf8(prefix + std::string(line.substr(from, length)))),
      from_(from),
      length_(length),
      prefix_(std::move(prefix)) {}

ConvertError AnswerPieceError::Quoting(std::string_view line) const {
  return ConvertError(DeviceTextToUtf8(prefix_ + std::string(line.substr(from_, length_))));
}

ParameterRecordFields DecodeParameterRecord(std::string_view line, const ParamKindList& kinds) {
  // Each field is read and looked up before the next is begun: the first
  // that fails decides the error.
  ParameterRecordFields fields;
  fields.address = ReadPiece(line, 1, 2, "$");
  fields.baud = Choice(kinds, "BR", ReadPiece(line, 4, 4, ""));
  fields.power = Choice(kinds, "PW", ReadPiece(line, 6, 6, ""));
  fields.channel = Choice(kinds, "CH", ReadPiece(line, 8, 9, ""));
  return fields;
}

DecodedAnswer DecodeAnswer(std::string_view line, AnswerFormat format, const ParamKindList& kinds) {
  switch (format) {
    case AnswerFormat::C:
      return {texts::kAnswerOk, false};
    case AnswerFormat::Hex: {
      const std::int32_t value = ReadPiece(line, 1, line.size(), "$");
      return {DecimalText(value), true, value};
    }
    case AnswerFormat::HexDec:
      return {ParameterRecord(line, kinds), true};
    case AnswerFormat::Dec:
      return {DeviceTextToUtf8(Characters(line, 2, 6)), true};
  }
  return {"", false};  // no row has another format
}

namespace {

void Tell(const ReadingListener& onReading, const ConsoleState& state, bool refused,
          std::optional<std::int32_t> value) {
  if (!onReading) return;
  Reading reading;
  reading.row = state.LastCmdIndex;
  reading.command = state.LastCmdText;
  reading.parameter = ParameterSent(state.LastCmdIndex, state.LastCmdText);
  reading.refused = refused;
  reading.value = value;
  onReading(reading);
}

}  // namespace

void ProcessAnswer(const Console& console, std::string_view line,
                   const ReadingListener& onReading) {
  const ConsoleState& state = console.state;
  if (state.LastCmdIndex < 0) return;
  if (line == "*") {
    console.c.edtRecieve.SetText(texts::kAnswerRefused);
    Tell(onReading, state, true, std::nullopt);
    return;
  }
  const AnswerFormat format =
      Commands.at(static_cast<std::size_t>(state.LastCmdIndex)).answerFormat;
  const DecodedAnswer answer = DecodeAnswer(line, format, state.ParamKinds);
  console.c.edtRecieve.SetText(answer.text);
  if (answer.logged) {
    // Read back rather than taken from `answer`: the log keeps what the
    // operator was shown, and the field is the toolkit's, which may cut or
    // mend a text (its length limit, characters it cannot hold), so the two
    // never disagree.
    const std::string shown = console.c.edtRecieve.Text();
    std::string logLine;
    logLine.reserve(state.LastCmdText.size() + 2 + shown.size());
    logLine.append(state.LastCmdText).append(": ");
    AppendWithVisibleLineBreaks(logLine, shown);
    console.c.mmRecieve.AppendLine(logLine);
  }
  Tell(onReading, state, false, answer.value);
}

}  // namespace zmt
