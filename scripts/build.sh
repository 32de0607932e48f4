#!/usr/bin/env bash
# Configures and builds into build/ (or $ZMT_BUILD_DIR).
# Usage: scripts/build.sh [--preset NAME] [-DOPTION=value ...] [target ...]
# The preset (CMakePresets.json; `run` when none is named) gives the build's
# settings, options go to CMake after it (both stay in the build's cache);
# with no target named, everything configured is built.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZMT_BUILD_DIR:-$here/build}"
preset=run
options=()
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --preset) preset="$2"; shift ;;
    --preset=*) preset="${1#--preset=}" ;;
    -D*) options+=("$1") ;;
    *) targets+=(--target "$1") ;;
  esac
  shift
done
cmake -S "$here" -B "$build" --preset "$preset" "${options[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
