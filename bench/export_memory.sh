#!/usr/bin/env bash
# The memory of the modes without a window: builds a synthetic 30-day history and prints the peak
# resident size of `quorvane --version` and of `quorvane --export` over the whole of it, as CSV,
# CSV with processes and JSON with processes; then runs `quorvane --record` on this machine for
# 30 s (QV_RECORD_SECONDS) and prints its resident size once it has settled, and its peak.
# Prints figures; never fails on them.
#   bench/export_memory.sh [DAYS]            the program of this build
#   QV_APP_BINARY=path bench/export_memory.sh another build of the program
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QV_BUILD_DIR:-build}
app=${QV_APP_BINARY:-$build/src/app/quorvane}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j2 --target history_bench quorvane >/dev/null
"$build/bench/history_bench" export "$app" "${1:-30}"

seconds=${QV_RECORD_SECONDS:-30}
state=$(mktemp -d)
recorder=
cleanup() {
  [[ -n "$recorder" ]] && kill "$recorder" 2>/dev/null || true
  rm -rf "$state"
}
trap cleanup EXIT
XDG_STATE_HOME=$state "$app" --record 2>/dev/null &
recorder=$!
kb() { awk -v f="$1:" '$1 == f { print $2 }' "/proc/$recorder/status"; }
# The resident size over the last half of the run, when the first batches are written.
lowest= highest=0
for ((s = 0; s < seconds; s++)); do
  sleep 1
  kill -0 "$recorder" 2>/dev/null || { echo "  --record           ended early"; exit 0; }
  ((s < seconds / 2)) && continue
  rss=$(kb VmRSS)
  [[ -z "$lowest" || rss -lt lowest ]] && lowest=$rss
  ((rss > highest)) && highest=$rss
done
peak=$(kb VmHWM)
kill -TERM "$recorder"
wait "$recorder" || true
recorder=
awk -v lo="$lowest" -v hi="$highest" -v peak="$peak" -v s="$seconds" 'BEGIN {
  printf "  --record           resident %.1f to %.1f MB over its last %d s, peak %.1f MB\n",
         lo / 1024, hi / 1024, s / 2, peak / 1024 }'
