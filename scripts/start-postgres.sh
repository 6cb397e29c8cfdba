#!/usr/bin/env bash
# Starts a throw-away PostgreSQL server on loopback for the service tests and prints the
# connection URL on stdout. Usage: start-postgres.sh DIR, where DIR is a fresh folder of this
# run's own (stop-postgres.sh DIR stops that server only). The port is a free one, so two runs on
# one machine never meet; the passwords are generated for each run and never stored in the repo.
#
# The books' roles are those of a shared book: cwqq_owner (no login) owns the schemas;
# cwqq_admin, a member of it and no superuser, may make schemas and migrate them: its URL is
# printed and left in DIR/owner.url. cwqq_server, the services server's login, gets its rights
# per schema from the migration; its URL is left in DIR/server.url. The superuser's password
# stays in DIR/pwfile.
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
new_password() {
  head -c 18 /dev/urandom | base64 | tr -d '/+='
}
password=$(new_password)
printf '%s\n' "$password" > "$base/pwfile"
[ "$(id -u)" -eq 0 ] && chown postgres:postgres "$base/pwfile"
chmod 600 "$base/pwfile"

run_as_postgres "$bindir/initdb" -D "$base/data" -U cwqq_super --pwfile="$base/pwfile" \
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

as_superuser() {
  run_as_postgres env PGPASSWORD="$password" "$bindir/psql" -h 127.0.0.1 -p "$port" -U cwqq_super \
    -v ON_ERROR_STOP=1 -q "$@" >/dev/null
}
admin_password=$(new_password)
server_password=$(new_password)
as_superuser -d postgres <<SQL
CREATE ROLE cwqq_owner NOLOGIN;
CREATE ROLE cwqq_admin LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE INHERIT IN ROLE cwqq_owner PASSWORD '$admin_password';
CREATE ROLE cwqq_server LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOINHERIT PASSWORD '$server_password';
CREATE DATABASE cwqq_test;
REVOKE ALL ON DATABASE cwqq_test FROM PUBLIC;
GRANT CONNECT ON DATABASE cwqq_test TO cwqq_admin, cwqq_server;
GRANT CREATE ON DATABASE cwqq_test TO cwqq_owner, cwqq_admin;
SQL
# No one but the owner makes anything in the default schema.
as_superuser -d cwqq_test <<SQL
REVOKE ALL ON SCHEMA public FROM PUBLIC;
ALTER SCHEMA public OWNER TO cwqq_owner;
SQL

( umask 077
  printf 'postgresql://cwqq_admin:%s@127.0.0.1:%s/cwqq_test\n' "$admin_password" "$port" > "$base/owner.url"
  printf 'postgresql://cwqq_server:%s@127.0.0.1:%s/cwqq_test\n' "$server_password" "$port" > "$base/server.url" )
cat "$base/owner.url"
