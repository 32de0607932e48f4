#!/bin/sh
# Installs the build into a temporary prefix and checks that a desktop finds
# the console there: program, desktop entry, icons and AppStream metadata,
# each accepted by its validator.
# Usage: install_test.sh <build-dir>
set -eu
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

failures=0
for f in bin/zmtteszt \
    share/applications/hu.zmt.zmtteszt.desktop \
    share/metainfo/hu.zmt.zmtteszt.metainfo.xml \
    share/icons/hicolor/scalable/apps/zmtteszt.svg \
    share/icons/hicolor/48x48/apps/zmtteszt.png \
    share/icons/hicolor/128x128/apps/zmtteszt.png; do
  if [ -e "$prefix/$f" ]; then echo "ok: $f"; else echo "FAIL: $f not installed"; failures=$((failures + 1)); fi
done
desktop-file-validate "$prefix/share/applications/hu.zmt.zmtteszt.desktop" ||
  failures=$((failures + 1))
appstreamcli validate --no-net "$prefix/share/metainfo/hu.zmt.zmtteszt.metainfo.xml" ||
  failures=$((failures + 1))
# The desktop entry names an icon and a program that the install provides.
icon="$(sed -n 's/^Icon=//p' "$prefix/share/applications/hu.zmt.zmtteszt.desktop")"
exec="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$prefix/share/applications/hu.zmt.zmtteszt.desktop")"
[ -e "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
  { echo "FAIL: icon $icon not installed"; failures=$((failures + 1)); }
[ -x "$prefix/bin/$exec" ] || { echo "FAIL: program $exec not installed"; failures=$((failures + 1)); }
[ "$failures" = 0 ]
