// Throughput of the telnet framing alone, both directions.
#include <benchmark/benchmark.h>

#include <random>

#include "link/telnet_codec.h"

namespace {

std::string RandomBytes(std::size_t size) {
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

void BM_TelnetReceive(benchmark::State& state) {
  std::string wire;
  for (char c : RandomBytes(static_cast<std::size_t>(state.range(0)))) {
    wire += c;
    if (c == '\xFF') wire += c;
  }
  std::size_t out = 0;
  zmt::TelnetCodec codec([](std::string_view) {}, [&](std::string_view b) { out += b.size(); });
  for (auto _ : state) codec.Receive(wire);
  benchmark::DoNotOptimize(out);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_TelnetReceive)->Arg(4096)->Arg(65536);

void BM_TelnetSend(benchmark::State& state) {
  const std::string data = RandomBytes(static_cast<std::size_t>(state.range(0)));
  std::size_t out = 0;
  zmt::TelnetCodec codec([&](std::string_view b) { out += b.size(); }, [](std::string_view) {});
  for (auto _ : state) codec.Send(data);
  benchmark::DoNotOptimize(out);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_TelnetSend)->Arg(64)->Arg(4096);

}  // namespace

BENCHMARK_MAIN();
