#!/bin/sh
# The program before its window: the informational options, arguments it does
# not know, and the failures to reach a display. Each case: arguments,
# display, where standard output goes (a file, /dev/full, or closed),
# expected status, the stream that carries the one line, and a pattern for
# that line.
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
  args="$1" display="$2" stdout="$3" status="$4" stream="$5" pattern="$6"
  out="$(mktemp)" err="$(mktemp)"
  if [ -n "$display" ]; then
    set -- env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" "$bin"
  else
    set -- env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u DISPLAY "$bin"
  fi
  case "$stdout" in
    file) "$@" $args >"$out" 2>"$err" ;;
    full) "$@" $args >/dev/full 2>"$err" ;;
    closed) "$@" $args >&- 2>"$err" ;;
  esac
  got=$?
  if [ "$stream" = stdout ]; then said="$out" silent="$err"; else said="$err" silent="$out"; fi
  problem=""
  [ "$got" = "$status" ] || problem="status $got, expected $status"
  [ "$(wc -l <"$said")" = 1 ] || problem="$problem; not one line on $stream"
  [ -s "$silent" ] && problem="$problem; unexpected output on the other stream"
  grep -Eq "$pattern" "$said" || problem="$problem; line does not match /$pattern/"
  if [ -n "$problem" ]; then
    echo "FAIL: '$args' with DISPLAY='$display', stdout $stdout: $problem"
    sed 's/^/  | /' "$out" "$err"
    failures=$((failures + 1))
  else
    echo "ok: '$args' with DISPLAY='$display', stdout $stdout"
  fi
  rm -f "$out" "$err"
}

check "--version" ""       file   0  stdout "^zmtteszt $version\$"
check "--version" "$stale" file   0  stdout "^zmtteszt $version\$"
check "--help"    ""       file   0  stdout "^Használat: zmtteszt .*--version"
check "--help"    "$stale" file   0  stdout "^Használat: zmtteszt .*--version"
check ""          ""       file   1  stderr "^zmtteszt: nincs grafikus kijelző"
check ""          "$stale" file   1  stderr "^zmtteszt: a grafikus kijelző nem érhető el.*DISPLAY=$stale"
# Output that cannot be written is an error, not a silent success.
check "--version" ""       full   74 stderr "^zmtteszt: .*kimenet.*: No space left on device"
check "--help"    ""       full   74 stderr "^zmtteszt: .*kimenet.*: No space left on device"
check "--version" ""       closed 74 stderr "^zmtteszt: .*kimenet.*: Bad file descriptor"
check "--help"    ""       closed 74 stderr "^zmtteszt: .*kimenet.*: Bad file descriptor"
# An argument the console does not know is a usage error, display or not;
# Qt's own options (with their values) pass on to the display check.
check "--bogus"   ""       file   64 stderr "^zmtteszt: ismeretlen .*: --bogus .*zmtteszt --help"
check "-x --help" "$stale" file   64 stderr "^zmtteszt: ismeretlen .*: -x .*zmtteszt --help"
check "COM1"      ""       file   64 stderr "^zmtteszt: ismeretlen .*: COM1 .*zmtteszt --help"
# An option without its file is named as that, not as an unknown option.
check "--record"  ""       file   64 stderr "^zmtteszt: hiányzik a fájl neve .*: --record; .*--record FÁJL .*zmtteszt --help"
check "--record=" "$stale" file   64 stderr "^zmtteszt: hiányzik a fájl neve .*: --record; .*--record FÁJL .*zmtteszt --help"
check "-style fusion -reverse --session s1 -qmljsdebugger=port:1" \
                  ""       file   1  stderr "^zmtteszt: nincs grafikus kijelző"
check "-platform xcb -display" \
                  "$stale" file   1  stderr "^zmtteszt: a grafikus kijelző nem érhető el"

[ "$failures" = 0 ]
