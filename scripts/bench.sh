#!/usr/bin/env bash
# Builds the benchmarks in Release and runs every one of bench/, each side by side with its
# anchor in the same process, then prints one table: benchmark, ratio (median and spread over
# at least five alternated pairs), goal, met or not. Timings are printed, never asserted.
#   scripts/bench.sh [rows]        (default 1000000; BENCH_BUILD_DIR picks the build folder,
#                                   BENCH_ONLY="bench_grid bench_rowsetxml" runs only those)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BENCH_BUILD_DIR:-build-bench}
rows=${1:-1000000}
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCWQQ_BUILD_TESTS=OFF >/dev/null
fi
benches=()
for source in bench/bench_*.cpp; do
  name=$(basename "$source" .cpp)
  if [ -z "${BENCH_ONLY:-}" ] || [[ " $BENCH_ONLY " == *" $name "* ]]; then
    benches+=("$name")
  fi
done
cmake --build "$build_dir" --parallel 4 --target "${benches[@]}" >/dev/null

load_before=$(uptime | sed 's/.*load average: //')
results=$(mktemp)
output=$(mktemp)
trap 'rm -f "$results" "$output"' EXIT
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
