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
# The files directly in src/: Form1 (zmt_zered) is toolkit-free like the
# rooms it wires; zmtctl's start-up reaches no window code. A name ending in
# .h is one of these files' own headers.
program_rules=(
  "zmt_zered           core protocol link console zmt_zered.h"
  "zmtctl              core event link console record script run ctl"
  "zmtteszt            core event console zmtteszt_app.h"
  "zmtteszt_app        core event protocol link console graph session zmt_zered.h zmtteszt_app.h"
)
for rule in "${program_rules[@]}"; do
  read -r program allowed <<<"$rule"
  pattern=""
  for name in $allowed; do
    case "$name" in
      *.h) pattern+="${name//./\\.}\"|" ;;
      *) pattern+="$name/|" ;;
    esac
  done
  bad="$(grep -nE '^#include "' "$program".* 2>/dev/null |
    grep -vE "#include \"(${pattern%|})" || true)"
  if [ -n "$bad" ]; then
    echo "layers: src/$program may include only: $allowed"
    echo "$bad"
    status=1
  fi
done
for file in *.h *.cpp; do
  if ! printf '%s\n' "${program_rules[@]}" | grep -qE "^${file%.*} "; then
    echo "layers: src/$file has no rule in scripts/check_layers.sh"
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
qt="$(grep -rlE '^#include <Q' . | grep -vE '/qt/|^\./(zmtteszt|zmtteszt_app|zmtctl)\.(cpp|h)$' || true)"
if [ -n "$qt" ]; then
  echo "layers: Qt headers outside the Qt layer:"
  echo "$qt"
  status=1
fi
# A room's name in an include also admits its qt/ and headless/ folders, so
# these are checked apart: toolkit code only from the qt/ folders and the
# start-up files, headless stand-ins only from the headless/ folders, and
# window code (console/qt, graph/qt) only in the window's own start-up.
check_reach() {
  local what="$1" includes="$2" allowed_files="$3"
  local bad
  bad="$(grep -rnE "^#include \"$includes" . | grep -vE "$allowed_files" || true)"
  if [ -n "$bad" ]; then
    echo "layers: $what"
    echo "$bad"
    status=1
  fi
}
check_reach "toolkit code outside the Qt layer:" '[a-z_]+/qt/' \
  '^\./[a-z_]+/qt/|^\./(zmtteszt|zmtteszt_app|zmtctl)\.(cpp|h):'
check_reach "headless stand-ins outside the headless folders:" '[a-z_]+/headless/' \
  '^\./[a-z_]+/headless/'
check_reach "window code outside the window's own folders:" '(console|graph)/qt/' \
  '^\./(console|graph)/qt/|^\./(zmtteszt|zmtteszt_app)\.(cpp|h):'
[ $status -eq 0 ] && echo "layers: every include stays within its layer"
exit $status
