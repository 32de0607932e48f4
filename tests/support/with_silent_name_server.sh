#!/bin/sh
# Runs a test program where the system's name server never answers: in a
# mount namespace of its own, /etc/resolv.conf names 127.0.0.53, on which the
# program itself listens and stays silent. A network namespace of its own,
# with loopback up, keeps that port its own: two such tests at once, or a
# local resolver of the machine's (systemd-resolved listens there), do not
# meet. Needs root (the namespaces and port 53); without it the test is
# reported skipped (77), never passed.
set -eu
program="$1"
if [ "$(id -u)" != 0 ] || ! unshare --mount --net true 2>/dev/null || ! command -v ip >/dev/null; then
  echo "skipped: a silent name server needs root (mount and network namespaces, port 53) and ip (iproute2)"
  exit 77
fi
resolv="$(mktemp)"
trap 'rm -f "$resolv"' EXIT
printf 'nameserver 127.0.0.53\noptions timeout:3 attempts:1\n' >"$resolv"
unshare --mount --net sh -c \
  'ip link set lo up && mount --bind "$1" /etc/resolv.conf && exec "$2"' sh "$resolv" "$program"
