#!/usr/bin/env bash
# The long probes of the shared books: two operators with thousands of operations each, a
# deleter racing an editor, writes whose COMMIT fails, and a writer killed fifty times, on
# SQLite and on a throw-away PostgreSQL, printing what they found. Usage: probe-services.sh [OPERATIONS [KILLS]] (default 5000 and 50); expects a build.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${BUILD_DIR:-build}
test_binary="$build_dir/bin/services_Workstations_test"
[ -x "$test_binary" ] || { echo "Build first: $test_binary is missing" >&2; exit 1; }
export CWQQ_PROBE_OPERATIONS=${1:-5000}
export CWQQ_PROBE_KILLS=${2:-50}
export QT_QPA_PLATFORM=offscreen

if [ -z "${CWQQ_TEST_PG_URL:-}" ]; then
  pg_dir=$(mktemp -d /tmp/cwqq-pg.XXXXXX)
  trap 'bash scripts/stop-postgres.sh "$pg_dir"' EXIT
  if pg_url=$(bash scripts/start-postgres.sh "$pg_dir"); then
    export CWQQ_TEST_PG_URL=$pg_url
  else
    echo "PostgreSQL could not be started: probing SQLite only." >&2
  fi
fi

"$test_binary" --gtest_filter='*TwoOperators*:*Deleter*:*FailedCommits*:*Killed*' 2>&1 | grep -vE '^\[ RUN|^\[----|^\[==========\] Running|^$'
