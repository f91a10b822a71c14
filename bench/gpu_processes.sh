#!/usr/bin/env bash
# Builds and runs the graphics-card-per-process benchmark: get_gpu_processes against ps -e with
# 1,000 extra processes of 20 descriptors each. Prints figures; never fails on them.
#   bench/gpu_processes.sh [EXTRA_PROCESSES]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QV_BUILD_DIR:-build}
cmake -S . -B "$build" -DQV_BUILD_APP=OFF >/dev/null
cmake --build "$build" -j2 --target gpu_processes_bench >/dev/null
"$build/bench/gpu_processes_bench" "${1:-1000}"
