#!/usr/bin/env bash
# Builds the benchmarks in Release and runs every one of bench/, each side by side with its
# anchor in the same process, then prints one table: benchmark, ratio (median and spread over
# at least five alternated pairs), goal, met or not. Timings are printed, never asserted.
#   scripts/bench.sh [rows] [bench_name ...]   (default 1000000 rows, every bench; BENCH_BUILD_DIR
#                                               picks the build folder)
# The benches that open books run on SQLite and on PostgreSQL: the server CWQQ_TEST_PG_URL
# names, or else a throw-away one this script starts and stops (bench_listopen: the valuation
# list end to end against sqlite3_step and libpq loops over the same rows).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BENCH_BUILD_DIR:-build-bench}
rows=${1:-1000000}
shift || true
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCWQQ_BUILD_TESTS=OFF >/dev/null
fi
benches=("$@")
if [ ${#benches[@]} -eq 0 ]; then
  for source in bench/bench_*.cpp; do
    benches+=("$(basename "$source" .cpp)")
  done
fi
cmake --build "$build_dir" --parallel 4 --target "${benches[@]}" >/dev/null

load_before=$(uptime | sed 's/.*load average: //')
results=$(mktemp)
output=$(mktemp)
pg_dir=
cleanup() {
  rm -f "$results" "$output"
  if [ -n "$pg_dir" ]; then bash scripts/stop-postgres.sh "$pg_dir"; fi
}
trap cleanup EXIT
if [ -z "${CWQQ_TEST_PG_URL:-}" ]; then
  pg_dir=$(mktemp -d /tmp/cwqq-pg.XXXXXX)
  if CWQQ_TEST_PG_URL=$(bash scripts/start-postgres.sh "$pg_dir"); then
    export CWQQ_TEST_PG_URL
  else
    echo "PostgreSQL could not be started: the benches run on SQLite only." >&2
  fi
fi
for bench in "${benches[@]}"; do
  echo "== $bench $rows" >&2
  QT_QPA_PLATFORM=offscreen "$build_dir/bin/$bench" "$rows" >"$output" || echo "$bench failed" >&2
  cat "$output" >&2
  grep '^BENCH' "$output" >>"$results" || true
done

echo
echo "Machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) CPUs, $(free -g | awk '/^Mem:/ {print $2}') GB; rows: $rows"
echo "Load average (1, 5, 15 minutes): $load_before before, $(uptime | sed 's/.*load average: //') after"
echo
echo "| benchmark | median | spread | goal | |"
echo "|---|---|---|---|---|"
awk -F'\t' '{ printf "| %s | %s %s | %s–%s | %s | %s |\n", $2, $3, $6, $4, $5, $7, $8 }' "$results"
