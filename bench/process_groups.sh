#!/usr/bin/env bash
# Builds and runs the process-groups benchmark: get_process_groups against ps -e with 1,000 extra
# sleeping processes. Prints figures; never fails on them.
#   bench/process_groups.sh [EXTRA_PROCESSES] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QV_BUILD_DIR:-build}
cmake -S . -B "$build" -DQV_BUILD_APP=OFF >/dev/null
cmake --build "$build" -j2 --target process_groups_bench >/dev/null
"$build/bench/process_groups_bench" "${1:-1000}" "${2:-9}"
