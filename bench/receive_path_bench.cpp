// The receive path without a window: device bytes in chunks of 1, 64 and
// 4096 through the port's receive queue, the answer reader and the decoder
// into the headless controls, beside a plain memchr split of the same bytes
// into lines (measured in the same run; "ratio" is ours over memchr's speed).
//
// BM_Floor*: what an answer line must have done to it at the least (cut at
// CR LF, its integer text read, the decoded text written to a field and a log
// line of the command's text and that text appended), written as plainly as
// the language allows: one buffer, no queue, no events, no checks. Its ratio
// is the best any receive path doing that work could reach here.
//
// `receive_path_bench --check`: each workload once, asserting that every
// line reached the log and that the floor writes what the console writes.
#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "check_or_benchmark.h"
#include "console/headless/headless_form.h"
#include "core/texts.h"
#include "link/headless/headless_port.h"
#include "protocol/catalogue.h"
#include "zmt_zered.h"

namespace {

constexpr std::size_t kBytes = 256 * 1024;

std::string Lines(const std::string& line) {
  std::string bytes;
  while (bytes.size() + line.size() <= kBytes) bytes += line;
  return bytes;
}

// The reference: cut the same bytes into lines at CR LF with memchr.
std::size_t MemchrSplit(std::string_view bytes) {
  std::size_t lines = 0;
  std::size_t total = 0;
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (const char* cr = static_cast<const char*>(std::memchr(p, '\r', end - p))) {
    if (cr + 1 < end && cr[1] == '\n') {
      ++lines;
      total += static_cast<std::size_t>(cr - p);
      p = cr + 2;
    } else {
      p = cr + 1;
    }
  }
  benchmark::DoNotOptimize(total);
  return lines;
}

double MemchrBytesPerSecond(std::string_view bytes) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  std::size_t rounds = 0;
  while (Clock::now() - start < std::chrono::milliseconds(50)) {
    MemchrSplit(bytes);
    ++rounds;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return static_cast<double>(rounds * bytes.size()) / seconds;
}

// The console on the headless controls in service mode, its last command
// the one at `row`, which says how an answer line is decoded.
struct Console {
  zmt::headless::HeadlessForm ui;
  zmt::headless::HeadlessPort port{ui.loop, ui.guard};
  zmt::TForm1 form{ui.controls(), port,
                   std::make_unique<zmt::IniDocument>("/nonexistent/zmtteszt.ini")};

  explicit Console(int row) {
    ui.guard.Run([&] { form.FormCreate(); });
    port.SetOpen(true);
    form.ServiceActive = true;
    form.LastCmdIndex = row;
    form.LastCmdText = ":X;";
  }
  // The bytes as the device sends them, `chunk` at a time, into a clear log.
  void Feed(std::string_view bytes, std::size_t chunk) {
    ui.mmRecieve.Clear();
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
      port.ReceiveNow(bytes.substr(at, chunk));
    }
  }
};

void ReceivePath(benchmark::State& state, int row, const std::string& line) {
  const std::string bytes = Lines(line);
  const auto chunk = static_cast<std::size_t>(state.range(0));
  Console console(row);
  std::size_t lines = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    console.Feed(bytes, chunk);
    lines += console.ui.mmRecieve.LineCount();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (lines != state.iterations() * MemchrSplit(bytes)) state.SkipWithError("lines were lost");
  const double total = static_cast<double>(state.iterations()) * bytes.size();
  state.SetBytesProcessed(static_cast<int64_t>(total));
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
  const double memchr = MemchrBytesPerSecond(bytes);
  state.counters["memchr_MB/s"] = memchr / 1e6;
  // Ours over the reference, both timed by the same clock.
  state.counters["ratio"] = total / seconds / memchr;
}

struct FloorOutput {
  std::string field;
  std::string log;
  std::size_t lines = 0;
};

int FloorRead(std::string_view digits, int base) {
  int value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  return value;
}

void FloorHexLine(std::string_view line, FloorOutput& out) {
  char text[16];
  const auto end = std::to_chars(text, text + sizeof text, FloorRead(line, 16)).ptr;
  out.field.assign(text, end);
  out.log.append(":X;: ").append(out.field).push_back('\n');
}

void FloorHexDecLine(std::string_view line, FloorOutput& out) {
  const zmt::ParamKindList& kinds = zmt::CatalogueParamKinds();
  const auto& baud = kinds[zmt::RowOf("BR")].choices;
  const auto& power = kinds[zmt::RowOf("PW")].choices;
  const auto& channel = kinds[zmt::RowOf("CH")].choices;
  char address[16];
  const auto addressEnd =
      std::to_chars(address, address + sizeof address, FloorRead(line.substr(0, 2), 16)).ptr;
  using namespace zmt::texts;
  out.field.assign(kRecordAddress).append(address, addressEnd).append(kRecordGap);
  out.field.append(kRecordBaud).append(baud[FloorRead(line.substr(3, 1), 10)]).append(kRecordGap);
  out.field.append(kRecordPower).append(power[FloorRead(line.substr(5, 1), 10)]).append(kRecordGap);
  out.field.append(kRecordChannel).append(channel[FloorRead(line.substr(7, 2), 10)]).append(" ");
  out.log.append(":X;: ").append(out.field).push_back('\n');
}

template <void (*kLine)(std::string_view, FloorOutput&)>
void FloorPass(std::string_view bytes, FloorOutput& out) {
  out.log.clear();
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (const char* cr = static_cast<const char*>(std::memchr(p, '\r', end - p))) {
    if (cr + 1 < end && cr[1] == '\n') {
      kLine(std::string_view(p, static_cast<std::size_t>(cr - p)), out);
      ++out.lines;
      p = cr + 2;
    } else {
      p = cr + 1;
    }
  }
}

template <void (*kLine)(std::string_view, FloorOutput&)>
void Floor(benchmark::State& state, const std::string& line) {
  const std::string bytes = Lines(line);
  FloorOutput out;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    FloorPass<kLine>(bytes, out);
    benchmark::DoNotOptimize(out.log.data());
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (out.lines != state.iterations() * MemchrSplit(bytes)) state.SkipWithError("lines were lost");
  const double total = static_cast<double>(state.iterations()) * bytes.size();
  state.SetBytesProcessed(static_cast<int64_t>(total));
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(out.lines), benchmark::Counter::kIsRate);
  const double memchr = MemchrBytesPerSecond(bytes);
  state.counters["memchr_MB/s"] = memchr / 1e6;
  state.counters["ratio"] = total / seconds / memchr;
}

void BM_ReceiveHex(benchmark::State& state) { ReceivePath(state, 0, "00FF\r\n"); }
void BM_ReceiveHexDec(benchmark::State& state) { ReceivePath(state, 6, "0A?3?2?05\r\n"); }
BENCHMARK(BM_ReceiveHex)->Arg(1)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiveHexDec)->Arg(1)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_FloorHex(benchmark::State& state) { Floor<FloorHexLine>(state, "00FF\r\n"); }
void BM_FloorHexDec(benchmark::State& state) { Floor<FloorHexDecLine>(state, "0A?3?2?05\r\n"); }
BENCHMARK(BM_FloorHex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorHexDec)->Unit(benchmark::kMillisecond);

// The console's log and field after each workload, in every chunk size,
// beside the floor's: the same lines, the same text, or the ratio compares
// unlike work.
template <void (*kLine)(std::string_view, FloorOutput&)>
void CheckWorkload(int row, const std::string& line) {
  const std::string bytes = Lines(line);
  FloorOutput floor;
  FloorPass<kLine>(bytes, floor);
  std::vector<std::string> floorLines;
  for (std::size_t at = 0; at < floor.log.size();) {
    const std::size_t end = floor.log.find('\n', at);
    floorLines.push_back(floor.log.substr(at, end - at));
    at = end + 1;
  }
  bench::Check(floorLines.size() == MemchrSplit(bytes), "the floor cut every line");
  for (const std::size_t chunk : {1, 64, 4096}) {
    Console console(row);
    console.Feed(bytes, chunk);
    const std::string in = " in chunks of " + std::to_string(chunk);
    bench::Check(console.ui.mmRecieve.Lines() == floorLines,
                 "the log shows the floor's lines" + in);
    bench::Check(console.ui.edtRecieve.Text() == floor.field,
                 "the field shows the floor's last answer" + in);
  }
}

void CheckWorkloads() {
  CheckWorkload<FloorHexLine>(0, "00FF\r\n");
  CheckWorkload<FloorHexDecLine>(6, "0A?3?2?05\r\n");
}

}  // namespace

int main(int argc, char** argv) {
  return bench::CheckOrBenchmark(argc, argv, CheckWorkloads,
                                 "the log and the floor hold the same lines");
}
