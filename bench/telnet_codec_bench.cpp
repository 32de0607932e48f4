// Throughput of the telnet framing alone, both directions, beside a plain
// copy of the same bytes into a string (the floor any decoder pays).
// `telnet_codec_bench --check`: each workload decoded once and compared.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

#include "check_or_benchmark.h"
#include "link/telnet_codec.h"

namespace {

std::string RandomBytes(std::size_t size) {
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

// What a device sends: printable answer lines ending in CR LF.
std::string AnswerLines(std::size_t size) {
  std::string bytes;
  while (bytes.size() < size) bytes += "00FF\r\n";
  bytes.resize(size);
  return bytes;
}

std::string Framed(const std::string& data) {
  std::string wire;
  zmt::TelnetCodec().Send(data, wire);
  return wire;
}

void Receive(benchmark::State& state, const std::string& data) {
  const std::string wire = Framed(data);
  zmt::TelnetCodec codec;
  std::string out;
  std::string reply;
  for (auto _ : state) {
    out.clear();
    codec.Receive(wire, out, reply);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void PlainCopy(benchmark::State& state, const std::string& data) {
  const std::string wire = Framed(data);
  std::string out;
  for (auto _ : state) {
    out.clear();
    out.append(wire);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void BM_TelnetReceive(benchmark::State& state) {
  Receive(state, RandomBytes(static_cast<std::size_t>(state.range(0))));
}
void BM_PlainCopyRandom(benchmark::State& state) {
  PlainCopy(state, RandomBytes(static_cast<std::size_t>(state.range(0))));
}
void BM_TelnetReceiveLines(benchmark::State& state) {
  Receive(state, AnswerLines(static_cast<std::size_t>(state.range(0))));
}
void BM_PlainCopyLines(benchmark::State& state) {
  PlainCopy(state, AnswerLines(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_TelnetReceive)->Arg(4096)->Arg(65536);
BENCHMARK(BM_PlainCopyRandom)->Arg(4096)->Arg(65536);
BENCHMARK(BM_TelnetReceiveLines)->Arg(65536);
BENCHMARK(BM_PlainCopyLines)->Arg(65536);

void BM_TelnetSend(benchmark::State& state) {
  const std::string data = RandomBytes(static_cast<std::size_t>(state.range(0)));
  zmt::TelnetCodec codec;
  std::string wire;
  for (auto _ : state) {
    wire.clear();
    codec.Send(data, wire);
    benchmark::DoNotOptimize(wire.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_TelnetSend)->Arg(64)->Arg(4096);

// What the timed loops take for granted: the framed bytes decode to the
// data, with nothing to answer, and the random ones do hold the escapes.
void CheckWorkloads() {
  for (const std::string& data : {RandomBytes(4096), RandomBytes(65536), AnswerLines(65536)}) {
    const std::string wire = Framed(data);
    zmt::TelnetCodec codec;
    std::string out;
    std::string reply;
    codec.Receive(wire, out, reply);
    bench::Check(out == data, "the framed bytes decode to the data");
    bench::Check(reply.empty(), "data alone asks for no reply");
  }
  bench::Check(Framed(RandomBytes(65536)).size() > 65536 + 65536 / 256,
               "random data puts escapes on the wire");
}

}  // namespace

int main(int argc, char** argv) {
  return bench::CheckOrBenchmark(argc, argv, CheckWorkloads, "every workload decodes to its data");
}
