#!/usr/bin/env bash
# Stops what start-server.sh DIR started there (its servers and its PostgreSQL), and removes DIR.
set -u
dir=${1:?usage: stop-server.sh DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
for pidfile in "$dir"/server-*.pid; do
  [ -f "$pidfile" ] || continue
  pid=$(cat "$pidfile")
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
  fi
done
if [ -f "$dir/pg-dir" ]; then
  pg_dir=$(cat "$dir/pg-dir")
  case "$pg_dir" in /tmp/cwqq-pg.*) bash "$root/scripts/stop-postgres.sh" "$pg_dir" ;; esac
fi
rm -rf "$dir"
