#!/usr/bin/env bash
# Prints how long the console takes from start to its window shown, and its
# resident memory then, beside a bare Qt window of the same size built from
# the same toolkit (bench/bare_window.cpp), both under one Xvfb in the same run.
# For information only, a third program: the bare window with one label in
# the console's font (bench/label_window.cpp), what drawing any text costs;
# the target stays against the bare window. All three are measured from
# outside the same way: started, watched (xev) until the window is mapped,
# left 300 ms for the first paint, VmRSS read from /proc, then stopped. Runs
# alternate between them; medians are printed.
# Usage: bench/startup.sh [runs]   (default 9; the build in $ZMT_BUILD_DIR or build/)
#        bench/startup.sh --check  (one run of each, no warm-up: each window
#                                   must show and its memory be read; skipped
#                                   with 77 where Xvfb is not installed)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZMT_BUILD_DIR:-$here/build}"
check=""
if [ "${1:-}" = "--check" ]; then
  check=yes
  shift
fi
runs="${1:-9}"
[ -n "$check" ] && runs=1
console="$build/src/zmtteszt"
bare="$build/bench/bare_window"
label="$build/bench/label_window"
console_title="ZMT tesztprogram ver: 1.0.1"
bare_title="bare Qt window"
label_title="Qt window with one label"

for program in "$console" "$bare" "$label"; do
  [ -x "$program" ] || {
    echo "startup: $program is missing; build with scripts/build.sh -DZMT_BUILD_BENCH=ON" >&2
    exit 1
  }
done
if ! command -v Xvfb >/dev/null || ! command -v xwininfo >/dev/null || ! command -v xev >/dev/null; then
  if [ -n "$check" ]; then
    echo "skipped: no Xvfb or x11-utils here"
    exit 77
  fi
  ZMT_EXTRA_PACKAGES="xvfb x11-utils" bash "$here/scripts/setup.sh"
fi

work="$(mktemp -d)"
xvfb_pid=""
child=""
watcher=""
cleanup() {
  [ -n "$watcher" ] && kill "$watcher" 2>/dev/null
  [ -n "$child" ] && kill "$child" 2>/dev/null && wait "$child" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A copy beside no settings file: every run starts from the same defaults and
# the build's own settings are left alone (a stopped console saves nothing).
cp "$console" "$work/zmtteszt"
console="$work/zmtteszt"

# A display number of our own, well above the ones other tools pick first
# (-displayfd starts at 0, where another session's server may come and go).
display=""
for n in $(seq 140 199); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { display=$n; break; }
done
[ -n "$display" ] || { echo "startup: no free display number" >&2; exit 1; }
Xvfb ":$display" -nolisten tcp -screen 0 1280x1024x24 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -S "/tmp/.X11-unix/X$display" ] && break
  sleep 0.05
done
[ -S "/tmp/.X11-unix/X$display" ] || { echo "startup: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

# One run: "milliseconds kilobytes" on standard output. The map is seen as an
# event on one connection held open by xev: polling with a new client every
# few milliseconds makes Xvfb now and then refuse the connection of the very
# program under measurement.
measure() {
  local program="$1" title="$2" start end="" kb line
  exec {events}< <(exec stdbuf -oL xev -root -event substructure 2>/dev/null)
  watcher=$!
  sleep 0.2  # xev has selected the events before the program starts
  start=$EPOCHREALTIME
  "$program" >/dev/null 2>>"$work/stderr" &
  child=$!
  while read -r -t 20 line <&"$events"; do
    if [[ $line == MapNotify* ]]; then
      end=$EPOCHREALTIME
      # Ours, and not a helper window the toolkit maps on the way.
      xwininfo -name "$title" 2>/dev/null | grep -q 'Map State: IsViewable' && break
      end=""
    fi
  done
  kill "$watcher" 2>/dev/null || true
  watcher=""
  exec {events}<&-
  if [ -z "$end" ]; then
    echo "startup: the window \"$title\" did not show:" >&2
    tail -n 5 "$work/stderr" >&2
    exit 1
  fi
  sleep 0.3
  kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$child/status")
  if ! [ "${kb:-0}" -gt 0 ] 2>/dev/null; then
    echo "startup: no resident memory read for \"$title\"" >&2
    exit 1
  fi
  kill "$child"
  wait "$child" 2>/dev/null || true
  child=""
  awk -v s="$start" -v e="$end" -v kb="$kb" 'BEGIN { printf "%.0f %d\n", (e - s) * 1000, kb }'
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
# One discarded run of each, so all start from a warm page cache.
if [ -z "$check" ]; then
  measure "$console" "$console_title" >/dev/null
  measure "$bare" "$bare_title" >/dev/null
  measure "$label" "$label_title" >/dev/null
fi
: >"$work/console"
: >"$work/bare"
: >"$work/label"
for _ in $(seq "$runs"); do
  measure "$console" "$console_title" >>"$work/console"
  measure "$bare" "$bare_title" >>"$work/bare"
  measure "$label" "$label_title" >>"$work/label"
done
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"

console_ms=$(cut -d' ' -f1 "$work/console" | median)
bare_ms=$(cut -d' ' -f1 "$work/bare" | median)
console_kb=$(cut -d' ' -f2 "$work/console" | median)
bare_kb=$(cut -d' ' -f2 "$work/bare" | median)
label_ms=$(cut -d' ' -f1 "$work/label" | median)
label_kb=$(cut -d' ' -f2 "$work/label" | median)

qt="$(dpkg-query -W -f='${Version}' libqt6core6 2>/dev/null || echo unknown)"
cpu="$(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo)"
echo "start-up under Xvfb, $runs runs each, medians (Qt $qt; $(nproc) x $cpu)"
echo "  load average before: $load_before; after: $load_after"
echo "  console runs (ms kB): $(tr '\n' ' ' <"$work/console")"
echo "  bare runs    (ms kB): $(tr '\n' ' ' <"$work/bare")"
echo "  label runs   (ms kB): $(tr '\n' ' ' <"$work/label")"
awk -v cm="$console_ms" -v bm="$bare_ms" -v ck="$console_kb" -v bk="$bare_kb" \
    -v lm="$label_ms" -v lk="$label_kb" 'BEGIN {
  rt = cm / bm; rm = ck / bk
  printf "  to the window shown: %6.0f ms, bare %6.0f ms: %.2fx (target <= 1.1x: %s)\n",
         cm, bm, rt, rt <= 1.1 ? "met" : "NOT MET"
  printf "  resident memory    : %6.1f MB, bare %6.1f MB: %.2fx (target <= 1.1x: %s)\n",
         ck / 1024, bk / 1024, rm, rm <= 1.1 ? "met" : "NOT MET"
  printf "  for information, the bare window with one label: %.0f ms (%.2fx bare), %.1f MB (%.2fx bare)\n",
         lm, lm / bm, lk / 1024, lk / bk
}'
