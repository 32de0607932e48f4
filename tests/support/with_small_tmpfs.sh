#!/bin/sh
# Runs a test program with a small tmpfs of its own, mounted in a mount
# namespace of the test's own (nothing else sees it, and it goes when the
# program ends); ZMT_SMALL_TMPFS names its folder. The program fills it to
# meet a full disk. Needs root (a mount namespace); without it the test is
# reported skipped (77), never passed.
set -eu
program="$1"
shift
if [ "$(id -u)" != 0 ] || ! unshare --mount true 2>/dev/null; then
  echo "skipped: a tmpfs of the test's own needs root (a mount namespace)"
  exit 77
fi
place="$(mktemp -d)"
trap 'rmdir "$place"' EXIT
unshare --mount --propagation private sh -c \
  'mount -t tmpfs -o size=1m,mode=0755 zmt-small "$1" && shift && ZMT_SMALL_TMPFS="$0" exec "$@"' \
  "$place" "$place" "$program" "$@"
