#!/usr/bin/env bash
# Builds the Debian package into build-deb/ (or $ZMT_DEB_BUILD_DIR): without
# tests or benchmarks, installed under /usr, optimised as Debian builds (-O2;
# CPack strips the debug information).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZMT_DEB_BUILD_DIR:-$here/build-deb}"
# dpkg-shlibdeps (dpkg-dev) finds the library packages; CPack needs `file`
# to tell which installed files are programs.
ZMT_EXTRA_PACKAGES="dpkg-dev file" bash "$here/scripts/setup.sh"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DZMT_BUILD_TESTS=OFF -DZMT_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
(cd "$build" && cpack -G DEB)
