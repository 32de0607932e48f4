#!/usr/bin/env bash
# Fails when a file includes from a room it may not depend on. Each room
# lists every room it may include; Qt headers only in the qt/ folders and
# the programs' start-up files.
set -euo pipefail
cd "$(dirname "$0")/../src"
status=0
# room (files directly in it)  rooms it may include
rules=(
  "core                 core"
  "protocol             core protocol"
  "event                core event"
  "event/headless       core event"
  "event/qt             core event"
  "link                 core link"
  "link/headless        core event link"
  "link/qt              core event link"
  "console              core event console"
  "console/headless     core event console"
  "console/qt           core event console"
  "graph                core event protocol graph"
  "graph/qt             core event console graph"
  "record               core record"
  "session              core event protocol record session"
  "script               core protocol script"
  "run                  core event protocol record run"
  "ctl                  core event protocol link console record script run ctl"
  "ctl/qt               core event protocol link console record script run ctl"
)
for rule in "${rules[@]}"; do
  read -r room allowed <<<"$rule"
  [ -d "$room" ] || continue
  pattern="$(sed -E 's/ +/|/g' <<<"$allowed")"
  bad="$(grep -nE '^#include "' "$room"/*.h "$room"/*.cpp 2>/dev/null |
    grep -vE "#include \"($pattern)/" || true)"
  if [ -n "$bad" ]; then
    echo "layers: $room/ may include only: $allowed"
    echo "$bad"
    status=1
  fi
done
# Every folder with sources has a rule, so a new room cannot slip past.
while read -r dir; do
  room="${dir#./}"
  if ! printf '%s\n' "${rules[@]}" | grep -qE "^$room "; then
    echo "layers: $room/ has no rule in scripts/check_layers.sh"
    status=1
  fi
done < <(find . -mindepth 1 -type d -exec sh -c 'ls "$1"/*.h "$1"/*.cpp 2>/dev/null | grep -q .' _ {} \; -print)
qt="$(grep -rlE '^#include <Q' . | grep -vE '/qt/|^\./zmt[a-z_]*\.(cpp|h)$' || true)"
if [ -n "$qt" ]; then
  echo "layers: Qt headers outside the Qt layer:"
  echo "$qt"
  status=1
fi
[ $status -eq 0 ] && echo "layers: every include stays within its layer"
exit $status
