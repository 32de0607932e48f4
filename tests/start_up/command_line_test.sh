#!/bin/sh
# The program before its window: the informational options and the failures
# to reach a display. Each case: arguments, display, expected status, the
# stream that carries the one line, and a pattern for that line.
# Usage: command_line_test.sh <zmtteszt> <version>
set -u
bin="$1"
version="$2"

# A display number with no server behind it, away from the ones xvfb-run
# hands out, so another test's server is never reached by accident.
n=4711
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
stale=":$n"

failures=0
check() {
  args="$1" display="$2" status="$3" stream="$4" pattern="$5"
  out="$(mktemp)" err="$(mktemp)"
  if [ -n "$display" ]; then
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" "$bin" $args >"$out" 2>"$err"
  else
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u DISPLAY "$bin" $args >"$out" 2>"$err"
  fi
  got=$?
  if [ "$stream" = stdout ]; then said="$out" silent="$err"; else said="$err" silent="$out"; fi
  problem=""
  [ "$got" = "$status" ] || problem="status $got, expected $status"
  [ "$(wc -l <"$said")" = 1 ] || problem="$problem; not one line on $stream"
  [ -s "$silent" ] && problem="$problem; unexpected output on the other stream"
  grep -Eq "$pattern" "$said" || problem="$problem; line does not match /$pattern/"
  if [ -n "$problem" ]; then
    echo "FAIL: '$args' with DISPLAY='$display': $problem"
    sed 's/^/  | /' "$out" "$err"
    failures=$((failures + 1))
  else
    echo "ok: '$args' with DISPLAY='$display'"
  fi
  rm -f "$out" "$err"
}

check "--version" ""       0 stdout "^zmtteszt $version\$"
check "--version" "$stale" 0 stdout "^zmtteszt $version\$"
check "--help"    ""       0 stdout "^Használat: zmtteszt .*--version"
check "--help"    "$stale" 0 stdout "^Használat: zmtteszt .*--version"
check ""          ""       1 stderr "^zmtteszt: nincs grafikus kijelző"
check ""          "$stale" 1 stderr "^zmtteszt: a grafikus kijelző nem érhető el.*DISPLAY=$stale"

[ "$failures" = 0 ]
