#pragma once
// The main of a Google Benchmark program with a `--check` (bench_check.h):
// asked for it, `check` runs instead of the benchmarks, and what it proved
// is printed once it has passed.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench_check.h"

namespace bench {

inline int CheckOrBenchmark(int argc, char** argv, void (*check)(), const char* proved) {
  if (CheckMode(argc, argv)) {
    check();
    std::printf("%s --check: %s\n", program_invocation_short_name, proved);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
