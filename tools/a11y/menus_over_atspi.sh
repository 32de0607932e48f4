#!/usr/bin/env bash
# Runs the console under its own Xvfb and session bus with Qt's AT-SPI bridge
# on, and prints what a screen reader is told of its context menus.
# Usage: tools/a11y/menus_over_atspi.sh [build/src/zmtteszt]
# Needs xvfb, xdotool, at-spi2-core, python3-pyatspi (Debian packages).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
program="$(realpath "${1:-$here/../../build/src/zmtteszt}")"
work="$(mktemp -d)"
cp "$program" "$work/zmtteszt"  # beside no settings file
display=""
for n in $(seq 150 199); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { display=$n; break; }
done
Xvfb ":$display" -nolisten tcp -screen 0 1280x1024x24 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately & launcher=$!
  sleep 1
  "$1/zmtteszt" 2>/dev/null & console=$!
  sleep 2
  /usr/bin/python3 "$2/menu_events.py"
  kill $console $launcher' _ "$work" "$here" 2>&1 | grep -v dbus-daemon
