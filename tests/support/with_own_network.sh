#!/bin/sh
# Runs a test program in a network namespace of its own, where a connect
# fails each way a device server's network can make it fail: loopback is up,
# 127.0.0.2 has no route (no route to host), and nothing beyond loopback is
# routed at all (network unreachable). Nothing outside the machine is
# touched. Needs root (a network namespace and its routes); without it the
# test is reported skipped (77), never passed.
set -eu
if [ "$(id -u)" != 0 ] || ! unshare --net true 2>/dev/null || ! command -v ip >/dev/null; then
  echo "skipped: a network namespace of the test's own needs root and ip (iproute2)"
  exit 77
fi
exec unshare --net sh -c \
  'ip link set lo up && ip route add unreachable 127.0.0.2/32 && exec "$@"' sh "$@"
