#!/usr/bin/env bash
# Sets up a Debian 12 machine (only what is missing), builds everything with
# the tests and benchmarks, runs every test.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZMT_BUILD_DIR:-$here/build}"
bash "$here/scripts/setup.sh" --tests
bash "$here/scripts/build.sh" -DZMT_BUILD_TESTS=ON -DZMT_BUILD_BENCH=ON
cd "$build"
ctest --output-on-failure -j"$(nproc)"
