#!/usr/bin/env bash
# Runs a test program as an ordinary user (uid and gid 65534) when started as
# root, since root passes every permission check these cases are about; any
# other user runs it as it is.
#
# The clone may sit where that user cannot go (a home folder of mode 700), so
# the program is copied into a folder of its own that the user can read, with
# its own home, temporary and runtime folders; all of it goes at the end,
# however the run ends (short of a kill that no trap sees). Our libraries are
# linked in statically, and the fixtures go along as a copy named by
# ZMT_FIXTURES_DIR (support/fixtures.h); anything else a case read from the
# clone (the simulator) would make it fail here rather than pass.
#
# A run that proves nothing says so: 77 (skipped) when the switch cannot be
# made, or when the program succeeded without a single case passing (every
# case skipped, or none selected).
set -euo pipefail
program="$1"
shift
if [ "$(id -u)" != 0 ]; then exec "$program" "$@"; fi

as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
if ! command -v setpriv >/dev/null || ! "${as[@]}" true 2>/dev/null; then
  echo "skipped: cannot run as uid 65534 here (setpriv missing or refused)"
  exit 77
fi

place="$(mktemp -d -t zmt-as-user.XXXXXX)"
trap 'rm -rf "$place"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
chmod 755 "$place"
cp "$program" "$place/"
copy="$place/$(basename "$program")"
chmod 755 "$copy"
cp -R "$(dirname "$0")/../fixtures" "$place/fixtures"
chmod -R a+rX "$place/fixtures"
mkdir -m 700 "$place/home" "$place/tmp" "$place/run"
chown 65534:65534 "$place/home" "$place/tmp" "$place/run"
if ! "${as[@]}" test -x "$copy"; then
  echo "skipped: uid 65534 cannot reach $place"
  exit 77
fi

cd "$place"
status=0
"${as[@]}" env HOME="$place/home" TMPDIR="$place/tmp" XDG_RUNTIME_DIR="$place/run" \
  ZMT_FIXTURES_DIR="$place/fixtures" "$copy" "$@" 2>&1 | tee "$place/output" || status=$?
if [ "$status" != 0 ]; then exit "$status"; fi
# A passed case: GoogleTest's "[       OK ] Suite.Name", QtTest's "PASS   : "
# for a test function (its set-up and tidy-up functions pass in any run).
passed="$(grep -E '^\[       OK \] |^PASS   : ' "$place/output" |
  grep -cvE '::(initTestCase|cleanupTestCase)\(\)$' || true)"
if [ "$passed" = 0 ]; then
  echo "skipped: no case passed as uid 65534"
  exit 77
fi
