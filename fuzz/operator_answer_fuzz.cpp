// Any bytes as what the operator types: the lines are the same whether the
// bytes come whole or in two pieces, none is longer than kMaxAnswerBytes or
// holds a line end, and each, read as every kind of answer, gives either
// an answer of that kind (a finite value) or one line of Hungarian.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/utf8.h"
#include "fuzz/check.h"
#include "run/operator_answer.h"

namespace {

using zmt::AnswerLines;

std::vector<std::string> Lines(const std::vector<std::string_view>& pieces) {
  AnswerLines lines;
  std::vector<std::string> out;
  for (const std::string_view piece : pieces) {
    lines.Add(piece);
    while (const auto line = lines.Next())
      out.push_back(line->tooLong ? "\n(too long)" : line->text);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  const std::uint32_t pick = zmt::fuzz::InputHash(text);
  const std::size_t cut = size == 0 ? 0 : pick % (size + 1);
  const std::vector<std::string> whole = Lines({text});
  ZMT_FUZZ_CHECK(Lines({text.substr(0, cut), text.substr(cut)}) == whole);
  for (const std::string& line : whole) {
    if (line == "\n(too long)") continue;
    ZMT_FUZZ_CHECK(!line.empty() && line.size() <= zmt::kMaxAnswerBytes);
    ZMT_FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
    for (const auto kind :
         {zmt::AnswerKind::YesNo, zmt::AnswerKind::Value, zmt::AnswerKind::Identifier}) {
      const auto parsed = zmt::ParseOperatorAnswer(kind, line, "dBm");
      if (const auto* hint = std::get_if<std::string>(&parsed)) {
        ZMT_FUZZ_CHECK(zmt::IsUtf8(*hint) && hint->find('\n') == std::string::npos);
        continue;
      }
      const auto& answer = std::get<zmt::OperatorAnswer>(parsed);
      ZMT_FUZZ_CHECK(zmt::IsUtf8(line));
      if (kind == zmt::AnswerKind::YesNo) ZMT_FUZZ_CHECK(std::holds_alternative<bool>(answer));
      if (kind == zmt::AnswerKind::Value) {
        ZMT_FUZZ_CHECK(std::holds_alternative<double>(answer));
        ZMT_FUZZ_CHECK(std::isfinite(std::get<double>(answer)));
      }
      if (kind == zmt::AnswerKind::Identifier) {
        ZMT_FUZZ_CHECK(std::holds_alternative<std::uint32_t>(answer));
      }
    }
  }
  return 0;
}
