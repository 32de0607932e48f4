#!/bin/sh
# Runs a test program where the system's name server never answers: in a
# mount namespace of its own, /etc/resolv.conf names 127.0.0.53, on which the
# program itself listens and stays silent. Needs root (a mount namespace and
# port 53); without it the test is reported skipped (77), never passed.
set -eu
program="$1"
if [ "$(id -u)" != 0 ] || ! unshare --mount true 2>/dev/null; then
  echo "skipped: a silent name server needs root (a mount namespace and port 53)"
  exit 77
fi
resolv="$(mktemp)"
trap 'rm -f "$resolv"' EXIT
printf 'nameserver 127.0.0.53\noptions timeout:3 attempts:1\n' >"$resolv"
unshare --mount sh -c 'mount --bind "$1" /etc/resolv.conf && exec "$2"' sh "$resolv" "$program"
