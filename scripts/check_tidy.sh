#!/usr/bin/env bash
# Runs clang-tidy with the checks in .clang-tidy over every source file of
# src/ and tools/ that the build compiles (their headers with them), two at a
# time; fails on any finding. The tests, benchmarks and fuzz targets are left
# out to keep the run short: they are checked by the compilers' warnings.
# Usage: scripts/check_tidy.sh [build dir]   (default build/; it must have been
# built, for Qt's generated files, and configured with compile_commands.json)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-${ZMT_BUILD_DIR:-$here/build}}"
database="$build/compile_commands.json"
if [ ! -f "$database" ]; then
  echo "tidy: $database is missing; configure with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON" >&2
  exit 1
fi
tidy="${CLANG_TIDY:-clang-tidy}"
if ! command -v "$tidy" >/dev/null; then
  echo "tidy: $tidy is not installed (apt-get install clang-tidy)" >&2
  exit 1
fi

mapfile -t files < <(sed -n 's/^  "file": "\(.*\)"$/\1/p' "$database" |
  grep -E "^$here/(src|tools)/" | sort -u)
if [ ${#files[@]} -eq 0 ]; then
  echo "tidy: no source of src/ or tools/ in $database" >&2
  exit 1
fi
echo "tidy: ${#files[@]} files"
start=$SECONDS
# Headers count where they are ours, not Qt's files generated into the build.
# src/'s headers are reached through the build's rooms/ (cmake/rooms.cmake),
# links to the rooms, and the filter sees them by that path.
rooms="$(cd "$build" && pwd)/rooms"
status=0
printf '%s\n' "${files[@]}" |
  xargs -P"${ZMT_TIDY_JOBS:-2}" -n1 "$tidy" -p "$build" --quiet \
    --header-filter="^($here/(src|tools)|$rooms)/" || status=1
echo "tidy: $((SECONDS - start)) s"
if [ $status -ne 0 ]; then
  echo "tidy: findings above (fix them, or NOLINT(check) with the reason on the line)"
fi
exit $status
