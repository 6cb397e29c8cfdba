#!/usr/bin/env bash
# Starts a throw-away PostgreSQL server on loopback for the service tests and prints the
# connection URL on stdout. Usage: start-postgres.sh DIR, where DIR is a fresh folder of this
# run's own (stop-postgres.sh DIR stops that server only). The port is a free one, so two runs on
# one machine never meet; the password is generated for each run and never stored in the repo.
set -euo pipefail
base=${1:?usage: start-postgres.sh DIR}
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bindir/initdb" ] || { echo "PostgreSQL server binaries not found" >&2; exit 1; }

run_as_postgres() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

mkdir -p "$base"
[ -z "$(ls -A "$base")" ] || { echo "$base is not empty" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] && chown postgres:postgres "$base"
password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
printf '%s\n' "$password" > "$base/pwfile"
[ "$(id -u)" -eq 0 ] && chown postgres:postgres "$base/pwfile"
chmod 600 "$base/pwfile"

run_as_postgres "$bindir/initdb" -D "$base/data" -U cwqq --pwfile="$base/pwfile" \
  --auth=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$base/initdb.log" 2>&1

# A port that looked free can be taken before the server binds it: then try another.
started=
for _ in 1 2 3 4 5 6 7 8 9 10; do
  port=$((20000 + RANDOM % 40000))
  port_in_use "$port" && continue
  if run_as_postgres "$bindir/pg_ctl" -D "$base/data" -l "$base/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$base -c fsync=off" \
    start >/dev/null; then
    started=1
    break
  fi
done
[ -n "$started" ] || { echo "PostgreSQL did not start; see $base/server.log" >&2; exit 1; }

run_as_postgres env PGPASSWORD="$password" "$bindir/psql" -h 127.0.0.1 -p "$port" -U cwqq \
  -d postgres -q -c "CREATE DATABASE cwqq_test" >/dev/null
printf 'postgresql://cwqq:%s@127.0.0.1:%s/cwqq_test\n' "$password" "$port"
