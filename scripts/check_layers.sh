#!/usr/bin/env bash
# Fails when a file includes from a room it may not depend on. Each room
# lists every room it may include; Qt headers only in the qt/ folders and
# the programs' start-up files. CODING.md explains the table.
set -euo pipefail
cd "$(dirname "$0")/../src"
status=0

fail() {
  echo "layers: $1"
  status=1
}
# Fails with what is wrong and where, when `found` holds anything.
flag() {
  [ -n "$2" ] || return 0
  fail "$1"
  echo "$2"
}

# A room (a folder) or a file directly in src/ (its name without the
# extension), then what it may include: rooms, or a start-up file's own
# headers (a name ending in .h). Form1 (zmt_zered) is toolkit-free like the
# rooms it wires; zmtctl's start-up reaches no window code.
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
  "history              core record history"
  "history/qt           core event console history"
  "ctl                  core event protocol link console record script run history ctl"
  "ctl/qt               core event protocol link console record script run history ctl"
  "zmt_zered            core protocol link console zmt_zered.h"
  "zmtctl               core event link console record script run history ctl"
  "zmtteszt             core event console zmtteszt_app.h"
  "zmtteszt_app         core event protocol link console graph session history zmt_zered.h zmtteszt_app.h"
)
for rule in "${rules[@]}"; do
  read -r place allowed <<<"$rule"
  pattern=""
  for name in $allowed; do
    case "$name" in
      *.h) pattern+="${name//./\\.}\"|" ;;
      *) pattern+="$name/|" ;;
    esac
  done
  if [ -d "$place" ]; then files=("$place"/*.h "$place"/*.cpp); else files=("$place".*); fi
  flag "$place may include only: $allowed" \
    "$(grep -nE '^#include "' "${files[@]}" 2>/dev/null |
      grep -vE "#include \"(${pattern%|})" || true)"
done

# Every folder with sources and every file directly in src/ has a rule, so
# a new room cannot slip past.
has_rule() { printf '%s\n' "${rules[@]}" | grep -qE "^$1 "; }
while read -r dir; do
  has_rule "${dir#./}" || fail "${dir#./}/ has no rule in scripts/check_layers.sh"
done < <(find . -mindepth 1 -type d -exec sh -c 'ls "$1"/*.h "$1"/*.cpp 2>/dev/null | grep -q .' _ {} \; -print)
for file in *.h *.cpp; do
  has_rule "${file%.*}" || fail "src/$file has no rule in scripts/check_layers.sh"
done

flag "Qt headers outside the Qt layer:" \
  "$(grep -rlE '^#include <Q' . | grep -vE '/qt/|^\./(zmtteszt|zmtteszt_app|zmtctl)\.(cpp|h)$' || true)"
# A room's name in an include also admits its qt/ and headless/ folders, so
# these are checked apart: toolkit code only from the qt/ folders and the
# start-up files, headless stand-ins only from the headless/ folders, and
# window code (console/qt, graph/qt, history/qt) only in the window's own
# start-up.
reach() { grep -rnE "^#include \"$1" . | grep -vE "$2" || true; }
flag "toolkit code outside the Qt layer:" \
  "$(reach '[a-z_]+/qt/' '^\./[a-z_]+/qt/|^\./(zmtteszt|zmtteszt_app|zmtctl)\.(cpp|h):')"
flag "headless stand-ins outside the headless folders:" \
  "$(reach '[a-z_]+/headless/' '^\./[a-z_]+/headless/')"
flag "window code outside the window's own folders:" \
  "$(reach '(console|graph|history)/qt/' '^\./(console|graph|history)/qt/|^\./(zmtteszt|zmtteszt_app)\.(cpp|h):')"

[ $status -eq 0 ] && echo "layers: every include stays within its layer"
exit $status
