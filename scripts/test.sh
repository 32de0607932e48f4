#!/usr/bin/env bash
# Sets up a Debian 12 machine (only what is missing), builds, runs every test.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZMT_BUILD_DIR:-$here/build}"
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh"
cd "$build"
ctest --output-on-failure -j"$(nproc)"
