#!/bin/sh
# Installs the build into a temporary prefix and checks that a desktop finds
# the console there: program, desktop entry, icons and AppStream metadata,
# each accepted by its validator; that man finds the manual pages; and that
# zmtctl runs without a display and without window code.
# Usage: install_test.sh <build-dir>
set -eu
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

failures=0
for f in bin/zmtteszt \
    bin/zmtctl \
    share/applications/hu.zmt.zmtteszt.desktop \
    share/metainfo/hu.zmt.zmtteszt.metainfo.xml \
    share/icons/hicolor/scalable/apps/zmtteszt.svg \
    share/icons/hicolor/48x48/apps/zmtteszt.png \
    share/icons/hicolor/128x128/apps/zmtteszt.png \
    share/man/man1/zmtteszt.1.gz \
    share/man/man1/zmtsim.1.gz \
    share/man/man1/zmtctl.1.gz \
    share/man/hu/man1/zmtteszt.1.gz \
    share/man/hu/man1/zmtsim.1.gz \
    share/man/hu/man1/zmtctl.1.gz \
    share/doc/zmtteszt/copyright \
    share/doc/zmtteszt/changelog.gz \
    share/doc/zmtteszt/user-guide.md \
    share/doc/zmtteszt/records.md \
    share/bash-completion/completions/zmtctl \
    share/bash-completion/completions/zmtsim; do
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
# Each page as lintian reads it: not a warning from man or groff, and a NAME
# line that gives apropos its entry. The English pages are read in the C
# locale, where an accented letter would be a warning and whatis would drop
# it; the Hungarian ones in UTF-8, as a Hungarian reader's man reads them.
man_warnings() {
  { LC_ALL="$1" MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$2" >/dev/null; } 2>&1
}
for page in zmtteszt zmtsim zmtctl; do
  for row in "man1|C" "hu/man1|C.UTF-8"; do
    f="$prefix/share/man/${row%%|*}/$page.1.gz"
    [ -e "$f" ] || continue
    warnings="$(man_warnings "${row#*|}" "$f")"
    [ -z "$warnings" ] || { echo "FAIL: ${row%%|*}/$page.1: $warnings"; failures=$((failures + 1)); }
    lexgrog "$f" | grep -q ": \"$page - " ||
      { echo "FAIL: ${row%%|*}/$page.1 has no whatis entry: $(lexgrog "$f")"; failures=$((failures + 1)); }
  done
  if zcat "$prefix/share/man/man1/$page.1.gz" | LC_ALL=C grep -q '[^ -~]'; then
    echo "FAIL: man1/$page.1 holds a letter outside ASCII"; failures=$((failures + 1))
  fi
  # man picks the page by the reader's language: English without one,
  # Hungarian for a Hungarian reader (-L hu stands in for a Hungarian locale,
  # which a test machine need not have). Through MANPATH, as a system's own
  # folders are searched: -M would search the folder without its languages.
  for row in "C||man1" "C.UTF-8|-L hu|hu/man1"; do
    locale="${row%%|*}"; rest="${row#*|}"; option="${rest%%|*}"; want="${rest#*|}"
    # shellcheck disable=SC2086 # the option is one word or none
    got="$(LC_ALL="$locale" LANGUAGE='' MANPATH="$prefix/share/man" man $option -w "$page" 2>&1)"
    [ "$got" = "$prefix/share/man/$want/$page.1.gz" ] ||
      { echo "FAIL: man ${option:+$option }$page in $locale found '$got', not $want"; failures=$((failures + 1)); }
  done
done
# Every compressed file as lintian wants it: gzip -9n (maximum compression,
# no name or time in the header, so two builds give the same package).
for f in $(find "$prefix" -name '*.gz'); do
  header="$(od -An -tx1 -j3 -N6 "$f" | tr -d ' \n')"
  [ "$header" = 000000000002 ] ||
    { echo "FAIL: ${f#"$prefix"/} not made with gzip -9n (header $header)"; failures=$((failures + 1)); }
done
# The installed guide's links lead somewhere a Markdown viewer can follow:
# every picture and page it names is installed beside it, as named.
doc="$prefix/share/doc/zmtteszt"
for page in "$doc"/*.md; do
  [ -e "$page" ] || continue
  for target in $(grep -oE '\]\([^)#]+' "$page" | sed 's/^](//' | grep -v '^[a-z]*:'); do
    [ -e "$doc/$target" ] ||
      { echo "FAIL: $(basename "$page") links $target, which is not installed"; failures=$((failures + 1)); }
  done
done
# Shell completion as bash-completion loads it: each program's options from
# its own --help, a path after an option that takes a file, the history
# command's own options.
complete_line() {
  bash -c 'source /usr/share/bash-completion/bash_completion
    source "$1/share/bash-completion/completions/$2"
    PATH="$1/bin:$PATH" COMP_LINE="$3" COMP_POINT=${#3}
    read -ra COMP_WORDS <<<"$3"
    case $3 in *" ") COMP_WORDS+=("") ;; esac
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _zmt_complete
    printf "%s\n" "${COMPREPLY[@]}"' _ "$prefix" "$@"
}
if [ -f /usr/share/bash-completion/bash_completion ]; then
  for row in "zmtctl|zmtctl --reco|--reconnect" "zmtsim|zmtsim --close|--close-after" \
      "zmtctl|zmtctl history --syn|--sync" "zmtctl|zmtctl --devices $prefix/bi|$prefix/bin"; do
    name="${row%%|*}"; rest="${row#*|}"; line="${rest%%|*}"; want="${rest#*|}"
    got="$(complete_line "$name" "$line" | tr '\n' ' ')"
    case " $got" in *" $want"*) ;; *) echo "FAIL: completing '$line' gave '$got', not $want"; failures=$((failures + 1)) ;; esac
  done
else
  echo "FAIL: bash-completion is not installed (scripts/setup.sh --tests installs it)"
  failures=$((failures + 1))
fi
# zmtctl runs where there is no display, and links no widget or drawing code.
if [ -x "$prefix/bin/zmtctl" ]; then
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/zmtctl" --version |
    grep -q '^zmtctl ' || { echo "FAIL: zmtctl --version without a display"; failures=$((failures + 1)); }
  gui="$(ldd "$prefix/bin/zmtctl" | grep -E 'libQt6(Widgets|Gui)|libX11|libxcb' || true)"
  [ -z "$gui" ] || { echo "FAIL: zmtctl links window code: $gui"; failures=$((failures + 1)); }
fi
[ "$failures" = 0 ]
