#!/usr/bin/env bash
# Builds and runs the process-table benchmark: get_processes against ps with 1,000 extra
# sleeping processes. Prints figures; never fails on them.
#   bench/processes.sh [EXTRA_PROCESSES] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QV_BUILD_DIR:-build}
cmake -S . -B "$build" -DQV_BUILD_APP=OFF >/dev/null
cmake --build "$build" -j2 --target processes_bench >/dev/null
"$build/bench/processes_bench" "${1:-1000}" "${2:-5}"
