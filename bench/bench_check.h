#pragma once
// What every benchmark's `--check` shares. A measurement nobody runs rots
// unseen: its workload stops doing what its printout claims and the figures
// still come. So each benchmark also runs its workload small, in seconds, as
// a test (bench/CMakeLists.txt), and asserts what the workload did: the bytes
// that arrived, the lines the log shows, the records written. Never a time:
// the figures stay for the full run to print.
#include <errno.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace bench {

// The simulators running now: a failing benchmark ends them too, as it
// leaves without running their destructors.
inline std::vector<pid_t>& LiveSimulators() {
  static std::vector<pid_t> pids;
  return pids;
}

[[noreturn]] inline void Fail(const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, why.c_str());
  for (const pid_t pid : LiveSimulators()) ::kill(pid, SIGTERM);
  std::exit(1);
}

inline void Check(bool ok, const std::string& what) {
  if (!ok) Fail("wrong result: " + what);
}

// True when the first argument is --check; it is then taken off the
// arguments, so that what follows reads as the full run's would.
inline bool CheckMode(int& argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--check") != 0) return false;
  for (int i = 1; i + 1 <= argc; ++i) argv[i] = argv[i + 1];
  --argc;
  return true;
}

}  // namespace bench
