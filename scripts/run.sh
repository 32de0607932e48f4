#!/usr/bin/env bash
# Sets up a Debian 12 machine (only what is missing), builds the console,
# zmtctl and the device simulator, starts the simulator and then the console, and stops
# the simulator when the console closes. ZMT_SIMULATOR=0 starts the console
# alone (for a real device). Arguments go to the console.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZMT_BUILD_DIR:-$here/build}"
bash "$here/scripts/setup.sh"
if [ ! -x "$build/src/zmtteszt" ]; then
  echo "run: building the console for the first time (a few minutes; progress below)"
fi
bash "$here/scripts/build.sh" --preset run zmtteszt zmtsim zmtctl

# --help and --version only print a line: no device is needed for them.
for arg in "$@"; do
  case "$arg" in --help | --version) ZMT_SIMULATOR=0 ;; esac
done
if [ "${ZMT_SIMULATOR:-1}" != 0 ]; then
  # Port 23, the window's default, needs root on Linux; an ordinary user gets
  # 2323, and anyone gets a free port when that one is taken.
  log="$build/zmtsim.$$.log"  # one per run, so that two runs do not share one
  start_simulator() {
    "$build/tools/zmtsim" --port "$1" >"$log" 2>&1 &
    sim=$!
    for _ in $(seq 50); do
      grep -q "^telnet server on" "$log" && return 0
      kill -0 "$sim" 2>/dev/null || return 1
      sleep 0.1
    done
    return 1
  }
  if [ "$(id -u)" -eq 0 ]; then first=23; else first=2323; fi
  if start_simulator "$first" || start_simulator 0; then
    trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null || true; rm -f "$log"' EXIT
    port="$(sed -n 's/^telnet server on 127\.0\.0\.1 port //p' "$log")"
    pty="$(sed -n 's/^pseudo-terminal //p' "$log")"
    if [ "$port" = 23 ]; then hint="the window's defaults reach it"; else hint="type $port into the TCP/IP Port: field"; fi
    echo "run: simulated ZMT device on TCP/IP 127.0.0.1 port $port ($hint), serial side $pty; its log: $log"
  else
    echo "run: the device simulator did not start ($(tail -n 1 "$log")); starting the console alone"
    rm -f "$log"
  fi
fi
"$build/src/zmtteszt" "$@"
