#!/usr/bin/env bash
# The export's memory: builds a synthetic 30-day history and prints the peak resident size of
# `quorvane --export` over the whole of it, as CSV, CSV with processes and JSON with processes.
# Prints figures; never fails on them.
#   bench/export_memory.sh [DAYS]            the program of this build
#   QV_APP_BINARY=path bench/export_memory.sh another build of the program
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QV_BUILD_DIR:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j2 --target history_bench quorvane >/dev/null
"$build/bench/history_bench" export "${QV_APP_BINARY:-$build/src/app/quorvane}" "${1:-30}"
