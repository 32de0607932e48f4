#!/usr/bin/env bash
# Sets up a Debian 12 machine (only what is missing), builds the console and
# starts it. Only the console is built; the tests are the test command's.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZMT_BUILD_DIR:-$here/build}"
bash "$here/scripts/setup.sh"
if [ ! -x "$build/src/zmtteszt" ]; then
  echo "run: building the console for the first time (a few minutes; progress below)"
fi
bash "$here/scripts/build.sh" zmtteszt
exec "$build/src/zmtteszt" "$@"
