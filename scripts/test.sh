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
  local what="$1" start=$SECONDS status=0
  shift
  "$@" || status=$?
  echo "test: $what took $((SECONDS - start)) s"
  return $status
}
# One closing line for the whole run, whatever way it ends: each round's
# passed, failed and skipped tests, read from the JUnit file CTest writes.
rounds=()
counts() {
  awk -F'"' '/^\ttests=/ {t=$2} /^\tfailures=/ {f=$2} /^\tdisabled=/ {d=$2}
    /^\tskipped=/ {s=$2} /^\t>/ {exit}
    END {if (t == "") print "no results"; else print t-f-s-d " passed, " f " failed, " s+d " skipped"}' "$1" 2>/dev/null ||
    echo "no results"
}
round() {
  local name="$1" dir="$2"
  local junit="$dir/Testing/zmt-results.xml"
  rm -f "$junit"
  local status=0
  (cd "$dir" && timed "$name" ctest --output-on-failure -j"$(nproc)" --output-junit "$junit") || status=$?
  rounds+=("$name: $(counts "$junit")")
  return $status
}
closing() {
  local status=$? said="" r
  for r in "${rounds[@]}"; do said+="${said:+; }$r"; done
  if [ $status -eq 0 ]; then
    echo "test: PASSED. ${said:-no test ran}."
  else
    echo "test: FAILED (status $status). ${said:-no test ran}."
  fi
}
trap closing EXIT
timed "setup" bash "$here/scripts/setup.sh" --tests
# Every build here treats a compiler warning as an error (the presets say so),
# and builds with line tables only (-g1): enough for a sanitizer's stack, and a
# fifth less to compile and link than full debug information.
timed "the build" bash "$here/scripts/build.sh" --preset test
round "the first round" "$build"
# The fuzz targets are built with clang, which nothing else here uses: built,
# not run, so that code GCC takes and clang refuses is caught here.
timed "the fuzz targets' build" bash "$here/scripts/fuzz.sh" 0

if [ "${ZMT_SANITIZERS:-1}" != 0 ]; then
  sanitized="${build}-sanitized"
  echo "test: again with AddressSanitizer and UndefinedBehaviorSanitizer in $sanitized"
  ZMT_BUILD_DIR="$sanitized" timed "the sanitized build" bash "$here/scripts/build.sh" --preset sanitized
  # Memory that system libraries allocate and keep for themselves is not
  # reported as ours; the file names each case and why.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS="suppressions=$here/tests/support/leaks_outside_our_code.supp:print_suppressions=0" \
    round "the sanitized round" "$sanitized"
fi
