#!/usr/bin/env bash
# The compiler's side of the layers: in each room's include context (the
# build's rooms/ folder CMake made from cmake/rooms.txt), a header of every
# room the row does not name must not be found, in quotes or in angle
# brackets, and a header of each room it names must be.
# Usage: room_paths_test.sh ROOMS_DIR COMPILER
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
rooms="$1"
compiler="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# A header each room and start-up file offers: the first directly in its
# folder (toolkit-free there), or the start-up header itself.
declare -A header
for dir in "$root"/src/*/; do
  name="$(basename "$dir")"
  first=("$dir"*.h)
  header[$name]="$name/$(basename "${first[0]}")"
done
for file in "$root"/src/*.h; do header[$(basename "$file")]="$(basename "$file")"; done

# What FOLDER's include context makes of the includes in LINES: each
# header's name as written when no folder has it (-MG lists a missing header
# instead of stopping), else the path it was found at. From a folder of its
# own, so nothing lies beside the probe.
found() {
  printf '%s\n' "$2" >"$work/probe.cpp"
  "$compiler" -std=c++20 -M -MG -I "$1" "$work/probe.cpp" | tr -s ' \\\n' '\n'
}

checked=0
while read -r place names; do
  folder="$rooms/${place//\//_}"
  [ -d "$folder" ] || { echo "FAIL $place: no folder $folder"; failures=$((failures + 1)); continue; }
  names=" ${names//|/ } "
  wrong=() right=()
  for room in "${!header[@]}"; do
    if [[ "$names" == *" $room "* ]]; then right+=("${header[$room]}"); else wrong+=("${header[$room]}"); fi
  done
  quoted="$(found "$folder" "$(printf '#include "%s"\n' "${wrong[@]}" "${right[@]}")")"
  angled="$(found "$folder" "$(printf '#include <%s>\n' "${wrong[@]}")")"
  for name in "${wrong[@]}"; do
    for deps in "$quoted" "$angled"; do
      grep -qxF "$name" <<<"$deps" || {
        echo "FAIL $place: $name is found, though its row does not name its room"
        failures=$((failures + 1))
      }
      checked=$((checked + 1))
    done
  done
  for name in "${right[@]}"; do
    grep -qxF "$name" <<<"$quoted" && {
      echo "FAIL $place: $name of its own row is not found"
      failures=$((failures + 1))
    }
  done
done < <(sed -e 's/#.*//' "$root/cmake/rooms.txt" | awk 'NF')

echo "room paths: $checked wrong includes tried, $failures failures"
[ "$checked" -gt 0 ] && [ $failures -eq 0 ]
