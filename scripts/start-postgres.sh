#!/usr/bin/env bash
# Starts a throw-away PostgreSQL server on loopback for the service tests and prints the
# connection URL on stdout. The password is generated for each run and never stored in the repo.
set -euo pipefail
port=${CWQQ_PG_PORT:-55432}
base=${CWQQ_PG_DIR:-/tmp/cwqq-pg}
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bindir/initdb" ] || { echo "PostgreSQL server binaries not found" >&2; exit 1; }

run_as_postgres() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

if [ -f "$base/data/postmaster.pid" ]; then
  run_as_postgres "$bindir/pg_ctl" -D "$base/data" -m fast stop >/dev/null 2>&1 || true
fi
rm -rf "$base"
mkdir -p "$base"
[ "$(id -u)" -eq 0 ] && chown postgres:postgres "$base"
password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
printf '%s\n' "$password" > "$base/pwfile"
[ "$(id -u)" -eq 0 ] && chown postgres:postgres "$base/pwfile"
chmod 600 "$base/pwfile"

run_as_postgres "$bindir/initdb" -D "$base/data" -U cwqq --pwfile="$base/pwfile" \
  --auth=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$base/initdb.log" 2>&1
run_as_postgres "$bindir/pg_ctl" -D "$base/data" -l "$base/server.log" -w -t 60 \
  -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$base -c fsync=off" \
  start >/dev/null
run_as_postgres env PGPASSWORD="$password" "$bindir/psql" -h 127.0.0.1 -p "$port" -U cwqq \
  -d postgres -q -c "CREATE DATABASE cwqq_test" >/dev/null
printf 'postgresql://cwqq:%s@127.0.0.1:%s/cwqq_test\n' "$password" "$port"
