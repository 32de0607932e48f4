#!/usr/bin/env bash
# Takes a screenshot of the real console window under Xvfb: docs/window.png.
# Usage: [ZMT_SCALE=2] scripts/screenshot.sh [build-dir] [output.png]
# ZMT_SCALE shows the window as on a high-density screen (QT_SCALE_FACTOR).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
out="${2:-$here/docs/window.png}"
scale="${ZMT_SCALE:-1}"
ZMT_EXTRA_PACKAGES="imagemagick xvfb xauth" bash "$here/scripts/setup.sh"
work="$(mktemp -d)"
cp "$build/src/zmtteszt" "$work/zmtteszt"
# The window is centred on an 800x600 screen: its 675x443 client area
# starts at 62,78.
crop="$((675 * scale))x$((443 * scale))+$((62 * scale))+$((78 * scale))"
xvfb-run -a -s "-screen 0 $((800 * scale))x$((600 * scale))x24 -dpi 96" bash -c "
  QT_SCALE_FACTOR=$scale '$work/zmtteszt' & pid=\$!
  sleep 2
  import -window root -crop $crop +repage '$out'
  kill \$pid" 
rm -rf "$work"
echo "screenshot: $out"
