#!/usr/bin/env bash
# One wrong include for each kind of rule scripts/check_layers.sh keeps, each
# in a fresh copy of src/: the script must reject every one, naming the
# rule, and pass the untouched copy.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# NAME says what the case shows, WANT is the start of the line the script
# must print, and the rest is a command that spoils the copy in its folder.
expect_rejected() {
  local name="$1" want="$2"
  shift 2
  rm -rf "$work/src" && cp -r "$root/src" "$work/src"
  (cd "$work/src" && "$@")
  local output
  if output="$(bash "$root/scripts/check_layers.sh" "$work/src" 2>&1)"; then
    echo "FAIL $name: the script passed it"
    failures=$((failures + 1))
  elif ! grep -qF "layers: $want" <<<"$output"; then
    echo "FAIL $name: rejected, but not by \"$want\":"
    echo "$output"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}
add() { printf '%b\n' "$2" >>"$1"; }

cp -r "$root/src" "$work/src"
bash "$root/scripts/check_layers.sh" "$work/src" >/dev/null || {
  echo "FAIL the untouched copy does not pass"
  exit 1
}

# A room's row, in every spelling of the include.
for spelling in '#include "link/telnet_codec.h"' '#include <link/telnet_codec.h>' \
  '#  include "link/telnet_codec.h"' '# include <link/telnet_codec.h>' \
  '\t#\tinclude\t"link/telnet_codec.h"' '  #include"link/telnet_codec.h"'; do
  expect_rejected "core: $spelling" "core may include only" add core/integer_text.h "$spelling"
done
# A start-up file's row: zmtctl reaches no graph.
expect_rejected "zmtctl: graph" "zmtctl may include only" add zmtctl.cpp '#include "graph/poller.h"'
# A room on the path only through another room's headers is not the
# place's own to include.
expect_rejected "graph/qt: protocol, reached only through graph" "graph/qt may include only" \
  add graph/qt/graph_window.h '#include "protocol/reading.h"'
# The new room of the settings file sees the base alone.
expect_rejected "settings: console" "settings may include only" \
  add settings/settings.h '#include "console/command_line.h"'
# Every folder and every file directly in src/ has a row.
expect_rejected "a folder without a row" "newroom/ has no row" \
  sh -c 'mkdir newroom && echo "#pragma once" >newroom/idea.h'
expect_rejected "a file in src/ without a row" "src/loose.cpp has no row" \
  sh -c 'echo "int x;" >loose.cpp'
# Qt headers only in the Qt layer, in either bracket.
expect_rejected "Qt header in core" "Qt headers outside the Qt layer" add core/texts.h '#include <QString>'
expect_rejected "Qt header in run, quoted" "Qt headers outside the Qt layer" \
  add run/device_run.cpp '# include "QTimer"'
# A room's qt/ folder only from the Qt layer, even where the room is allowed.
expect_rejected "toolkit code in console" "toolkit code outside the Qt layer" \
  add console/log_batch.cpp '#include "console/qt/qt_text.h"'
# A room's headless/ folder only from headless folders.
expect_rejected "headless stand-in in console" "headless stand-ins outside the headless folders" \
  add console/log_batch.cpp '#include <console/headless/headless_form.h>'
# The window's widgets never on zmtctl's side, though ctl/qt may see console.
expect_rejected "window code in ctl/qt" "window code outside the window's own folders" \
  add ctl/qt/signal_watch.cpp '#include "console/qt/qt_text.h"'

[ $failures -eq 0 ] || exit 1
