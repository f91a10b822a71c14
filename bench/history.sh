#!/usr/bin/env bash
# Builds and runs the recorded history's benchmarks: the recorder's cost beside ps with 1,000
# extra processes and the growth per hour, then the read speed of a synthetic 30-day database.
# Prints figures; never fails on them.
#   bench/history.sh [EXTRA_PROCESSES] [PERIODS] [DAYS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QV_BUILD_DIR:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j2 --target history_bench >/dev/null
"$build/bench/history_bench" recorder "${1:-1000}" "${2:-15}"
"$build/bench/history_bench" read "${3:-30}"
