#!/usr/bin/env bash
# Renders the hand-drawn icon (data/icons/zmtteszt.svg) into the PNG sizes
# that are committed beside it. Run after changing the SVG.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
ZMT_EXTRA_PACKAGES="librsvg2-bin" bash "$here/scripts/setup.sh"
for size in 16 32 48 128; do
  rsvg-convert -w "$size" -h "$size" "$here/data/icons/zmtteszt.svg" \
    -o "$here/data/icons/zmtteszt-$size.png"
done
echo "render_icon: data/icons/zmtteszt-{16,32,48,128}.png"
