#!/bin/sh
# Runs a test program with a lock folder of its own: in a mount namespace of
# its own, an empty tmpfs (mode 1777, as the system's) on /run/lock, and on
# /var/lock where that is a folder rather than a link to it. The serial lock
# files the test lays there touch no device of anyone else's, and the test
# may make the folder read-only. Needs root; without it the test is reported
# skipped (77), never passed.
set -eu
if [ "$(id -u)" != 0 ] || ! unshare --mount true 2>/dev/null; then
  echo "skipped: a lock folder of the test's own needs root (a mount namespace)"
  exit 77
fi
exec unshare --mount sh -c '
  mount -t tmpfs -o mode=1777 zmt-locks /run/lock
  if [ -d /var/lock ] && [ ! -L /var/lock ]; then mount --bind /run/lock /var/lock; fi
  exec "$@"' sh "$@"
