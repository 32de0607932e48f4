#!/usr/bin/env bash
# Sets up a Debian 12 machine (only what is missing), builds everything with
# the tests and benchmarks, runs every test; then builds the tests again with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs them once more;
# between the two it builds the fuzz targets with clang.
# ZMT_SANITIZERS=0 skips the second round.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZMT_BUILD_DIR:-$here/build}"
# Each step says how long it took, so a slow run shows where its time went.
timed() {
  local what="$1" start=$SECONDS
  shift
  "$@"
  echo "test: $what took $((SECONDS - start)) s"
}
timed "setup" bash "$here/scripts/setup.sh" --tests
# Every build here treats a compiler warning as an error (the presets say so),
# and builds with line tables only (-g1): enough for a sanitizer's stack, and a
# fifth less to compile and link than full debug information.
timed "the build" bash "$here/scripts/build.sh" --preset test
(cd "$build" && timed "the tests" ctest --output-on-failure -j"$(nproc)")
# The fuzz targets are built with clang, which nothing else here uses: built,
# not run, so that code GCC takes and clang refuses is caught here.
timed "the fuzz targets' build" bash "$here/scripts/fuzz.sh" 0

if [ "${ZMT_SANITIZERS:-1}" != 0 ]; then
  sanitized="${build}-sanitized"
  echo "test: again with AddressSanitizer and UndefinedBehaviorSanitizer in $sanitized"
  ZMT_BUILD_DIR="$sanitized" timed "the sanitized build" bash "$here/scripts/build.sh" --preset sanitized
  cd "$sanitized"
  # Memory that system libraries allocate and keep for themselves is not
  # reported as ours; the file names each case and why.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS="suppressions=$here/tests/support/leaks_outside_our_code.supp:print_suppressions=0" \
    timed "the sanitized tests" ctest --output-on-failure -j"$(nproc)"
fi
