// Any bytes as a script: parsing never fails but by saying where; an error's
// line is within the text and its message is one line of UTF-8; every step
// is on a line of its own, in order, within the limits; every command's
// wire text is framed as the device reads one; an expectation checked
// against no answer, a refusal or bytes of the input never throws and says
// one line; a plan's measurements have a name, a known unit and limits in
// order, its questions a text and a timeout within bounds; the same bytes
// read in two pieces give the same result; and a script read from UTF-8
// reads the same saved in Windows-1250.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/utf8.h"
#include "fuzz/check.h"
#include "protocol/catalogue.h"
#include "script/script.h"

namespace {

using zmt::Expectation;

bool OneLine(std::string_view text) {
  return zmt::IsUtf8(text) && text.find('\n') == std::string_view::npos &&
         text.find('\r') == std::string_view::npos;
}

void CheckExpectation(const Expectation& e, int row, std::string_view input, std::uint32_t pick) {
  const zmt::ParamKindList& kinds = zmt::CatalogueParamKinds();
  ZMT_FUZZ_CHECK(!e.written.empty());
  if (e.kind == Expectation::Kind::Range) ZMT_FUZZ_CHECK(e.low <= e.high);
  const auto none = zmt::Mismatch(e, row, std::nullopt, kinds);
  ZMT_FUZZ_CHECK(none && OneLine(*none));
  const auto refused = zmt::Mismatch(e, row, "*", kinds);
  ZMT_FUZZ_CHECK(refused.has_value() == (e.kind != Expectation::Kind::Refused));
  const std::size_t at = input.empty() ? 0 : pick % input.size();
  const auto other = zmt::Mismatch(e, row, input.substr(at, 16), kinds);
  if (other) ZMT_FUZZ_CHECK(OneLine(*other));
}

void CheckMeasure(const zmt::MeasureRule& m) {
  ZMT_FUZZ_CHECK(!m.name.empty() && OneLine(m.name));
  bool known = false;
  for (const char* unit : zmt::kUnits) known = known || m.unit == unit;
  ZMT_FUZZ_CHECK(known);
  ZMT_FUZZ_CHECK(std::isfinite(m.low) && std::isfinite(m.high) && m.low <= m.high);
  ZMT_FUZZ_CHECK(!m.written.empty());
}

void CheckTimeout(std::int64_t ms) {
  ZMT_FUZZ_CHECK(ms >= 1000 && ms <= zmt::kMaxQuestionSeconds * 1000 && ms % 1000 == 0);
}

void CheckPlanStep(const zmt::Step& step) {
  if (const auto* assign = std::get_if<zmt::AssignStep>(&step.what)) {
    if (assign->source == zmt::AssignStep::Source::Counter) {
      ZMT_FUZZ_CHECK(!assign->path.empty() && OneLine(assign->path));
    } else {
      ZMT_FUZZ_CHECK(!assign->question.empty() && OneLine(assign->question));
      CheckTimeout(assign->timeoutMs);
    }
  } else if (const auto* ask = std::get_if<zmt::AskStep>(&step.what)) {
    ZMT_FUZZ_CHECK(!ask->question.empty() && OneLine(ask->question));
    if (ask->kind == zmt::AskStep::Kind::Value) CheckMeasure(ask->measure);
    CheckTimeout(ask->timeoutMs);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  const std::uint32_t pick = zmt::fuzz::InputHash(text);
  const auto parsed = zmt::ParseScript(text);
  const int lines = zmt::fuzz::EditorLineCount(text);

  if (const auto* error = std::get_if<zmt::ScriptError>(&parsed)) {
    ZMT_FUZZ_CHECK(error->line >= 0 && error->line <= lines);
    ZMT_FUZZ_CHECK(!error->message.empty() && OneLine(error->message));
  } else {
    const zmt::Script& script = std::get<zmt::Script>(parsed);
    if (!script.name.empty()) ZMT_FUZZ_CHECK(OneLine(script.name));
    const auto& steps = script.steps;
    ZMT_FUZZ_CHECK(!steps.empty() && steps.size() <= zmt::kMaxScriptSteps);
    int previous = 0;
    for (const zmt::Step& step : steps) {
      ZMT_FUZZ_CHECK(step.line > previous && step.line <= lines);
      previous = step.line;
      if (const auto* wait = std::get_if<zmt::WaitStep>(&step.what)) {
        ZMT_FUZZ_CHECK(wait->ms >= 0 && wait->ms <= zmt::kMaxWaitMs);
        continue;
      }
      if (!std::holds_alternative<zmt::CommandStep>(step.what)) {
        CheckPlanStep(step);
        continue;
      }
      const auto& command = std::get<zmt::CommandStep>(step.what);
      if (command.measure) {
        ZMT_FUZZ_CHECK(!command.expect);
        CheckMeasure(*command.measure);
        ZMT_FUZZ_CHECK(zmt::Commands[static_cast<std::size_t>(command.command.row)].answerFormat ==
                       zmt::AnswerFormat::Hex);
      }
      const std::string& wire = command.command.wire;
      ZMT_FUZZ_CHECK(wire.size() >= 3 && wire.front() == ':' && wire.back() == ';');
      ZMT_FUZZ_CHECK(wire.find(';') == wire.size() - 1);
      ZMT_FUZZ_CHECK(command.command.row >= 0 && command.command.row < zmt::kCommandCount);
      if (command.expect) CheckExpectation(*command.expect, command.command.row, text, pick);
    }
  }

  // Saved in Windows-1250 its lines are no longer and its file no larger,
  // so nothing the UTF-8 script passes is refused.
  if (std::holds_alternative<zmt::Script>(parsed)) {
    if (const auto saved = zmt::fuzz::SavedInWindows1250(text)) {
      ZMT_FUZZ_CHECK(zmt::ParseScript(*saved) == parsed);
    }
  }

  zmt::ScriptText pieces;
  const std::size_t cut = size == 0 ? 0 : pick % (size + 1);
  pieces.Add(text.substr(0, cut));
  pieces.Add(text.substr(cut));
  ZMT_FUZZ_CHECK(pieces.Parse() == parsed);
  return 0;
}
