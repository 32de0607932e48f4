#!/usr/bin/env bash
# Runs every fuzz target (or the ones named) for the given seconds each.
# Usage: scripts/fuzz.sh [seconds] [target ...]      e.g. scripts/fuzz.sh 600
# 0 seconds builds the targets and runs none (the test command does that, so
# that code only clang sees cannot break unnoticed).
# The corpus grows in build-fuzz/corpus/<target>, seeded from fuzz/corpus;
# a finding is written to build-fuzz/findings/<target>/ and ends the run.
# Keep a finding as a regression case by copying it into fuzz/corpus/<target>.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
build="${ZMT_FUZZ_BUILD_DIR:-$here/build-fuzz}"

ZMT_EXTRA_PACKAGES="clang libclang-rt-14-dev lld" bash "$here/scripts/setup.sh"
cmake -S "$here" -B "$build" --preset fuzz >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$here"/fuzz/*_fuzz.cpp; do
    name="$(basename "$f" _fuzz.cpp)"
    targets+=("$name")
  done
fi

status=0
for t in "${targets[@]}"; do
  cmake --build "$build" --target "${t}_fuzz" -j"$(nproc)" >/dev/null
  if [ "$seconds" = 0 ]; then
    echo "fuzz: $t built"
    continue
  fi
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  echo "fuzz: $t for ${seconds}s"
  if ! "$build/fuzz/${t}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$build/findings/$t/" "$build/corpus/$t" "$here/fuzz/corpus/$t" \
      2> "$build/findings/$t/log.txt"; then
    echo "fuzz: $t FOUND A FAULT, see $build/findings/$t/"
    status=1
  fi
  grep -E "^stat::(number_of_executed_units|peak_rss_mb)|^#[0-9]+.*DONE" "$build/findings/$t/log.txt" || true
done
exit $status
