#!/usr/bin/env bash
# Configures and builds into build/ (or $ZMT_BUILD_DIR).
# Usage: scripts/build.sh [-DOPTION=value ...] [target ...]
# Options go to CMake (they stay in the build's cache); with no target named,
# everything configured is built.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZMT_BUILD_DIR:-$here/build}"
options=()
targets=()
for arg in "$@"; do
  case "$arg" in
    -D*) options+=("$arg") ;;
    *) targets+=(--target "$arg") ;;
  esac
done
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
