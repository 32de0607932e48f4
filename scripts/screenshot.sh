#!/usr/bin/env bash
# Takes a screenshot of the real console window under Xvfb: docs/window.png.
# Usage: scripts/screenshot.sh [build-dir] [output.png]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
out="${2:-$here/docs/window.png}"
for p in imagemagick xvfb xauth; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    { apt-get install -y -qq --no-install-recommends "$p" >/dev/null; }
done
work="$(mktemp -d)"
cp "$build/src/zmtteszt" "$work/zmtteszt"
xvfb-run -a -s "-screen 0 800x600x24 -dpi 96" bash -c "
  '$work/zmtteszt' & pid=\$!
  sleep 2
  import -window root -crop 675x443+62+78 +repage '$out'
  kill \$pid" 
rm -rf "$work"
echo "screenshot: $out"
