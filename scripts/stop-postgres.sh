#!/usr/bin/env bash
# Stops the server that start-postgres.sh DIR started in DIR, and removes DIR.
set -u
base=${1:?usage: stop-postgres.sh DIR}
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -f "$base/data/postmaster.pid" ]; then
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$bindir/pg_ctl" -D "$base/data" -m fast stop >/dev/null 2>&1
  else
    "$bindir/pg_ctl" -D "$base/data" -m fast stop >/dev/null 2>&1
  fi
fi
rm -rf "$base"
