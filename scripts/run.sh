#!/usr/bin/env bash
# Sets up a Debian 12 machine (only what is missing), builds, starts the console.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh" >/dev/null
exec "${ZMT_BUILD_DIR:-$here/build}/src/zmtteszt"
