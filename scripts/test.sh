#!/usr/bin/env bash
# Installs what is needed, builds, starts the services the tests need and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh
build_dir=${BUILD_DIR:-build}

export QT_QPA_PLATFORM=offscreen
pg_dir=$(mktemp -d /tmp/cwqq-pg.XXXXXX)
trap 'bash scripts/stop-postgres.sh "$pg_dir"' EXIT
if pg_url=$(bash scripts/start-postgres.sh "$pg_dir"); then
  export CWQQ_TEST_PG_URL=$pg_url
  # The services server's role, for the tests of what it may not do.
  CWQQ_TEST_PG_SERVER_URL=$(cat "$pg_dir/server.url")
  export CWQQ_TEST_PG_SERVER_URL
else
  echo "PostgreSQL could not be started: the service tests run on SQLite only." >&2
fi

ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" --timeout 600
