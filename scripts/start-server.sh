#!/usr/bin/env bash
# A shared book behind cwqq-server on loopback, for the tests and for trying it: a throw-away
# PostgreSQL with its roles, the schema migrated by the owner role, the demo book, a throw-away
# CA and server certificate, and the server(s). Usage: start-server.sh DIR, DIR a fresh folder
# of this run's own; CWQQ_SERVER_COUNT servers of the same book are started (default 1).
# Leaves DIR/ca.pem, DIR/owner.url and DIR/server.url (the two roles' connection URLs, mode 600),
# DIR/demo-passwords (unless CWQQ_DEMO_PASSWORD is set) and DIR/address, and prints the
# server address last. scripts/stop-server.sh DIR stops what this started.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:?usage: start-server.sh DIR}
count=${CWQQ_SERVER_COUNT:-1}
build_dir=${CWQQ_BUILD_DIR:-$root/build}
server="$build_dir/bin/cwqq-server"
if [ ! -x "$server" ]; then
  BUILD_DIR=$build_dir bash "$root/scripts/build.sh" >&2
fi

mkdir -p "$dir"
[ -z "$(ls -A "$dir")" ] || { echo "$dir is not empty" >&2; exit 1; }
dir=$(cd "$dir" && pwd)
umask 077

# PostgreSQL in a folder of its own under /tmp: the server's user must reach it, and DIR may lie
# in a folder only we can enter. DIR/pg-dir says where, for stop-server.sh.
pg_dir=$(mktemp -d /tmp/cwqq-pg.XXXXXX)
printf '%s\n' "$pg_dir" > "$dir/pg-dir"
owner_url=$(bash "$root/scripts/start-postgres.sh" "$pg_dir")
printf '%s\n' "$owner_url" > "$dir/owner.url"
# The server's own login, where the database script made one; else the owner's.
if [ -f "$pg_dir/server.url" ]; then
  cp "$pg_dir/server.url" "$dir/server.url"
else
  printf '%s\n' "$owner_url" > "$dir/server.url"
fi

"$server" --migrate --db-file "$dir/owner.url"
"$server" --seed-demo --db-file "$dir/server.url" --passwords-file "$dir/demo-passwords"
bash "$root/scripts/make-certs.sh" "$dir"

address=
for i in $(seq 1 "$count"); do
  rm -f "$dir/server-$i.port"
  nohup "$server" --db-file "$dir/server.url" --cert "$dir/server.pem" --key "$dir/server.key" \
    --listen 127.0.0.1:0 --port-file "$dir/server-$i.port" >"$dir/server-$i.log" 2>&1 </dev/null &
  echo $! > "$dir/server-$i.pid"
  for _ in $(seq 1 100); do
    [ -s "$dir/server-$i.port" ] && break
    kill -0 "$(cat "$dir/server-$i.pid")" 2>/dev/null || { cat "$dir/server-$i.log" >&2; exit 1; }
    sleep 0.1
  done
  [ -s "$dir/server-$i.port" ] || { echo "cwqq-server did not start; see $dir/server-$i.log" >&2; exit 1; }
  address="${address:+$address,}127.0.0.1:$(tr -d '\n' < "$dir/server-$i.port")"
done
chmod 644 "$dir/ca.pem"
printf 'grpcs://%s\n' "$address" > "$dir/address"
chmod 644 "$dir/address"
printf 'grpcs://%s\n' "$address"
