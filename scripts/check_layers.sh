#!/usr/bin/env bash
# Fails when a file includes from a room it may not depend on. The rooms and
# what each may include are the rows of cmake/rooms.txt, which also give
# each room's target its include path; this checks what the compiler cannot
# tell apart: the rooms a place names itself (not those reached only
# through another room's headers), a room's qt/ and headless/ folders, Qt
# headers, and every folder and file in src/ having a row.
# Usage: check_layers.sh [SRC [TABLE]] (the tests run it on a copy).
set -euo pipefail
shopt -s nullglob
root="$(cd "$(dirname "$0")/.." && pwd)"
table="$(realpath "${2:-$root/cmake/rooms.txt}")"
cd "${1:-$root/src}"
status=0

fail() {
  echo "layers: $1"
  status=1
}
# Fails with what is wrong and where, when `found` holds anything.
flag() {
  [ -n "$2" ] || return 0
  fail "$1"
  echo "$2"
}

# A room (a folder) or a file directly in src/ (its name without the
# extension), then what it may include: rooms, or a start-up file's own
# headers (a name ending in .h). What follows a "|" is on the compiler's
# path only.
mapfile -t rules < <(sed -e 's/#.*//' -e 's/|.*//' "$table" | awk 'NF')

# Every include in FILES, in any spelling the preprocessor accepts
# (`#include`, `#  include`, `# include`, tabs, quotes or angle brackets),
# as FILE:LINE:PATH; only those of our own rooms and start-up headers: a
# quoted one always, one in angle brackets when its first part names one.
ours() {
  [ $# -gt 0 ] || return 0
  grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^">]+[">]' "$@" |
    sed -E 's/^([^:]+:[0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^">]+)[">].*/\1:\2\3/' |
    awk -F: -v names="$(printf '%s\n' */ *.h | tr -d /)" '
      BEGIN { n = split(names, list, "\n"); for (i = 1; i <= n; i++) own[list[i]] = 1 }
      { kind = substr($3, 1, 1); path = substr($3, 2); first = path; sub(/\/.*/, "", first)
        if (kind == "\"" || first in own) print $1 ":" $2 ":" path }' || true
}
mapfile -t sources < <(find . -type f \( -name '*.h' -o -name '*.cpp' \) | sed 's#^\./##' | sort)

for rule in "${rules[@]}"; do
  read -r place allowed <<<"$rule"
  pattern=""
  for name in $allowed; do
    case "$name" in
      *.h) pattern+="^${name//./\\.}\$|" ;;
      *) pattern+="^$name/|" ;;
    esac
  done
  if [ -d "$place" ]; then files=("$place"/*.h "$place"/*.cpp); else files=("$place".*); fi
  flag "$place may include only: $allowed" \
    "$(ours "${files[@]}" | awk -F: -v allowed="${pattern%|}" '$3 !~ allowed')"
done

# Every folder with sources and every file directly in src/ has a row, so
# a new room cannot slip past.
has_rule() { printf '%s\n' "${rules[@]}" | grep -qE "^$1[[:space:]]"; }
while read -r dir; do
  has_rule "${dir#./}" || fail "${dir#./}/ has no row in cmake/rooms.txt"
done < <(find . -mindepth 1 -type d -exec sh -c 'ls "$1"/*.h "$1"/*.cpp 2>/dev/null | grep -q .' _ {} \; -print)
for file in *.h *.cpp; do
  has_rule "${file%.*}" || fail "src/$file has no row in cmake/rooms.txt"
done

# Qt headers, in whichever spelling: only the qt/ folders and the start-up.
flag "Qt headers outside the Qt layer:" \
  "$(grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]Q' "${sources[@]}" |
    grep -vE '(^|/)qt/|^(zmtteszt|zmtteszt_app|zmtctl)\.(cpp|h):' || true)"
# A room's name also admits its qt/ and headless/ folders, so these are
# checked apart: toolkit code only from the qt/ folders and the start-up
# files, headless stand-ins only from the headless/ folders, and window code
# (console/qt, graph/qt, history/qt) only in the window's own start-up.
mapfile -t included < <(ours "${sources[@]}")
reach() {
  printf '%s\n' "${included[@]}" |
    awk -F: -v to="$1" -v from="$2" '$3 ~ to && $1 !~ from' || true
}
flag "toolkit code outside the Qt layer:" \
  "$(reach '^[a-z_]+/qt/' '^[a-z_]+/qt/|^(zmtteszt|zmtteszt_app|zmtctl)\.(cpp|h)$')"
flag "headless stand-ins outside the headless folders:" \
  "$(reach '^[a-z_]+/headless/' '^[a-z_]+/headless/')"
flag "window code outside the window's own folders:" \
  "$(reach '^(console|graph|history)/qt/' '^(console|graph|history)/qt/|^(zmtteszt|zmtteszt_app)\.(cpp|h)$')"

# The table is written once: CODING.md points to it, and the map in
# docs/architecture.md shows each of its rooms.
if [ $# -eq 0 ]; then
  grep -qF 'cmake/rooms.txt' "$root/CODING.md" || fail "CODING.md does not point to cmake/rooms.txt"
  for rule in "${rules[@]}"; do
    read -r place _ <<<"$rule"
    [[ -d "$place" && "$place" != */* ]] || continue
    grep -qE -- "-- ([a-z_]+/, )*$place/" "$root/docs/architecture.md" ||
      fail "docs/architecture.md's map does not show $place/"
  done
fi

[ $status -eq 0 ] && echo "layers: every include stays within its layer"
exit $status
