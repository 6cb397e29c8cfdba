#!/usr/bin/env bash
# Stops, or starts again on the same port, the server that start-postgres.sh DIR started in DIR,
# so a test can lose its database and get it back. Usage: pause-postgres.sh DIR stop|start
set -euo pipefail
base=${1:?usage: pause-postgres.sh DIR stop|start}
action=${2:?usage: pause-postgres.sh DIR stop|start}
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
run_as_postgres() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
case "$action" in
  stop) run_as_postgres "$bindir/pg_ctl" -D "$base/data" -m fast -w stop >/dev/null ;;
  # restart takes the options of the last start (postmaster.opts), the port among them.
  start) run_as_postgres "$bindir/pg_ctl" -D "$base/data" -l "$base/server.log" -w restart >/dev/null 2>&1 ;;
  *) echo "usage: pause-postgres.sh DIR stop|start" >&2; exit 2 ;;
esac
