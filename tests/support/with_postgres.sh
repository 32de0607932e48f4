#!/usr/bin/env bash
# Runs a program beside a PostgreSQL server of its own: a cluster made in a
# temporary folder, trust authentication, listening on a Unix socket in
# that folder and nowhere else, so no other server is met and none is
# disturbed. The program finds it by:
#   ZMT_TEST_POSTGRES_URI  the postgresql:// URI of its database
#   ZMT_TEST_POSTGRES_CTL  a command that runs pg_ctl on the cluster
#                          ("$ZMT_TEST_POSTGRES_CTL" stop, ... start)
# The cluster is stopped and the folder removed however the program ends
# (short of a kill no trap sees). initdb and postgres refuse root: as root
# they run as the `postgres` system user that Debian's package makes.
# Skipped (77) only when the server's programs are not installed
# (scripts/setup.sh --tests installs them).
set -euo pipefail

bin="${ZMT_POSTGRES_BIN:-/usr/lib/postgresql/15/bin}"
if [ ! -x "$bin/initdb" ]; then
  for found in /usr/lib/postgresql/*/bin; do
    [ -x "$found/initdb" ] && bin="$found"
  done
fi
if [ ! -x "$bin/initdb" ] || [ ! -x "$bin/pg_ctl" ]; then
  echo "skipped: no PostgreSQL server programs (initdb, pg_ctl); scripts/setup.sh --tests installs them"
  exit 77
fi

as=()
if [ "$(id -u)" = 0 ]; then
  if ! id postgres >/dev/null 2>&1; then
    echo "with_postgres: as root the server runs as the postgres user, and there is none" >&2
    exit 1
  fi
  as=(runuser -u postgres --)
fi

# A socket's path is bounded (107 bytes): a short folder, not a deep TMPDIR.
place="$(mktemp -d /tmp/zmt-pg.XXXXXX)"
cleanup() {
  if [ -f "$place/data/postmaster.pid" ]; then
    "$place/ctl" stop -m immediate >/dev/null 2>&1 || true
  fi
  rm -rf "$place"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
if [ ${#as[@]} -gt 0 ]; then chown postgres: "$place"; fi
cd "$place"

"${as[@]}" "$bin/initdb" -D "$place/data" -A trust -U zmt -E UTF8 --locale=C --no-sync \
  >"$place/initdb.log" 2>&1 || {
  cat "$place/initdb.log" >&2
  exit 1
}
cat >>"$place/data/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$place'
CONF

cat >"$place/ctl" <<CTL
#!/bin/sh
exec ${as[*]} "$bin/pg_ctl" -D "$place/data" -l "$place/server.log" -w -t 60 "\$@"
CTL
chmod 755 "$place/ctl"
if ! "$place/ctl" start >/dev/null; then
  cat "$place/server.log" >&2 || true
  exit 1
fi

export ZMT_TEST_POSTGRES_URI="postgresql:///postgres?host=$place&user=zmt"
export ZMT_TEST_POSTGRES_CTL="$place/ctl"
cd - >/dev/null
status=0
"$@" || status=$?
exit "$status"
