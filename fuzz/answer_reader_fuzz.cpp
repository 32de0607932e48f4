// Any bytes from a device, in any service state after any command: the
// answer reader and the decoder behind it stay within their bounds, and
// below the buffer's cap (where the framing does not depend on events) the
// same bytes give the same answers however they are split.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/headless/headless_form.h"
#include "core/integer_text.h"
#include "core/texts.h"
#include "fuzz/check.h"
#include "link/headless/headless_port.h"
#include "protocol/answer_decoder.h"
#include "protocol/answer_reader.h"
#include "protocol/catalogue.h"

namespace {

struct Outcome {
  std::string field;
  std::vector<std::string> log;
  bool serviceActive;
  std::size_t reports;
  std::string firstError;  // the first report's error line
};

Outcome Run(std::uint8_t flags, std::string_view stream, std::uint32_t splitSeed) {
  zmt::headless::HeadlessForm ui;
  zmt::headless::HeadlessPort port{ui.loop, ui.guard};
  zmt::ConsoleState state;
  state.ParamKinds = zmt::CatalogueParamKinds();
  state.ServiceActive = flags & 1;
  const int row = (flags >> 1) % 12;
  state.LastCmdIndex = row == 11 ? -1 : row;
  state.LastCmdText = ":X;";
  // An access code the framing cuts, so that a quote's mask depends on the
  // bytes after its line.
  if (flags & 0x80)
    state.ServiceAccessCode = zmt::AccessCode{'Z', 'Y', '\r', '\n', 'W', 'V', 'U', 'T'};
  const zmt::Console console{ui.controls(), port, state};
  // Each reading says what the field shows, as a number or a refusal.
  std::size_t readings = 0;
  const zmt::ReadingListener onReading = [&](const zmt::Reading& reading) {
    ++readings;
    ZMT_FUZZ_CHECK(reading.row == state.LastCmdIndex && reading.command == state.LastCmdText);
    if (reading.refused) {
      ZMT_FUZZ_CHECK(!reading.value && ui.edtRecieve.Text() == zmt::texts::kAnswerRefused);
    }
    if (reading.value) ZMT_FUZZ_CHECK(ui.edtRecieve.Text() == zmt::DecimalText(*reading.value));
  };
  port.SetOnTriggerAvail([&](zmt::Port& cp, std::uint16_t count) {
    zmt::ReadAnswers(console, cp, count,
                     [&](std::string_view line) { zmt::ProcessAnswer(console, line, onReading); });
    ZMT_FUZZ_CHECK(state.RxBuffer.size() <= zmt::kRxBufferCap);
  });
  port.SetOpen(true);

  std::minstd_rand random(splitSeed);
  for (std::size_t at = 0; at < stream.size();) {
    const std::size_t n = splitSeed == 0 ? stream.size() : 1 + random() % 64;
    port.Receive(std::string(stream.substr(at, n)));
    ui.loop.RunPending();
    at += n;
  }
  const auto log = ui.mmRecieve.Lines();
  // Byte 0 is dropped on arrival, so CR 0 LF ends a line too.
  std::string kept;
  for (char c : stream) {
    if (c != '\0') kept += c;
  }
  std::size_t lineEnds = 0;
  for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
    lineEnds += kept[i] == '\r' && kept[i + 1] == '\n';
  }
  // One log line at most per line received (after the design-time first
  // line), none longer than a decoded line can be.
  ZMT_FUZZ_CHECK(log.size() <= 1 + lineEnds);
  ZMT_FUZZ_CHECK(readings <= lineEnds);
  for (const auto& line : log) ZMT_FUZZ_CHECK(line.size() <= 3 * zmt::kRxBufferCap + 128);
  std::string firstError;
  if (!ui.presenter.presented.empty()) {
    const std::string& report = ui.presenter.presented.front();
    const std::size_t at = report.find("\n\n");
    if (at != std::string::npos)
      firstError = report.substr(at + 2, report.find('\n', at + 2) - at - 2);
  }
  return {ui.edtRecieve.Text(), log, state.ServiceActive, ui.presenter.presented.size(),
          firstError};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view stream(reinterpret_cast<const char*>(bytes) + 1, size - 1);
  const Outcome whole = Run(bytes[0], stream, 0);
  const Outcome split = Run(bytes[0], stream, zmt::fuzz::InputHash(stream) | 1);
  // The cap applies per event: only past it may the split matter. A decoder
  // error holds back no line, so failures do not (how many boxes the
  // reports take may differ: errors of one event share a box).
  ZMT_FUZZ_CHECK((whole.reports == 0) == (split.reports == 0) || stream.size() > zmt::kRxBufferCap);
  if (stream.size() <= zmt::kRxBufferCap) {
    ZMT_FUZZ_CHECK(split.field == whole.field);
    ZMT_FUZZ_CHECK(split.log == whole.log);
    ZMT_FUZZ_CHECK(split.serviceActive == whole.serviceActive);
    // The access code's mask in a quote does not depend on the split.
    ZMT_FUZZ_CHECK(split.firstError == whole.firstError);
  }
  return 0;
}
