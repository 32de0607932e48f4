#!/usr/bin/env bash
# Builds the Debian package into build-deb/ (or $ZMT_DEB_BUILD_DIR): without
# tests or benchmarks, installed under /usr, optimised and hardened as Debian
# builds (-O2; the debug information is stripped before packing).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZMT_DEB_BUILD_DIR:-$here/build-deb}"
# dpkg-shlibdeps (dpkg-dev) finds the library packages; CPack needs `file`
# to tell which installed files are programs.
ZMT_EXTRA_PACKAGES="dpkg-dev file" bash "$here/scripts/setup.sh"
# Hardened as Debian builds its packages, with the flags dpkg-buildflags
# gives: _FORTIFY_SOURCE, the strong stack protector, format checks, and a
# read-only GOT bound at start (relro, bindnow). Only here, not in the test
# builds: _FORTIFY_SOURCE sends copies through glibc's checked functions,
# which AddressSanitizer does not watch. Asked in the source folder, so
# -ffile-prefix-map keeps this clone's path out of the programs.
flags() { (cd "$here" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"); }
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" \
  -DZMT_BUILD_TESTS=OFF -DZMT_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
(cd "$build" && cpack -G DEB)
