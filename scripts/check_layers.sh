#!/usr/bin/env bash
# Fails when a file includes from a layer it may not depend on:
# core/ depends on nothing; protocol/ on core/; link/ (outside its qt/ and
# headless/) on core/ and itself; Qt only in the qt/ folders and start-up.
set -euo pipefail
cd "$(dirname "$0")/../src"
status=0
check() {  # folder, allowed include pattern, what the rule is
  local bad
  bad="$(grep -rnE '^#include "' $1 | grep -vE "#include \"($2)" || true)"
  if [ -n "$bad" ]; then
    echo "layers: $3"
    echo "$bad"
    status=1
  fi
}
check core 'core/' "core/ includes only core/"
check protocol 'core/|protocol/' "protocol/ includes only core/ and protocol/"
check "link/link_selector.* link/receive_queue.* link/serial_devices.* link/telnet_codec.*" \
  'core/|link/' "link/ outside qt/ and headless/ includes only core/ and link/"
qt="$(grep -rlE '^#include <Q' . | grep -vE '^\./(console/qt|link/qt)/|^\./zmtteszt(_app)?\.(cpp|h)$' || true)"
if [ -n "$qt" ]; then
  echo "layers: Qt headers outside the Qt layer:"
  echo "$qt"
  status=1
fi
[ $status -eq 0 ] && echo "layers: every include stays within its layer"
exit $status
