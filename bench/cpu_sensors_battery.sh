#!/usr/bin/env bash
# Wall time per call of get_cpu_informations, get_sensors and get_batteries through quorvane-call,
# on this machine and under the machine-full fixture, next to a command that is not found (the
# cost of starting quorvane-call itself) and to one lscpu run. Prints figures; never fails.
#   bench/cpu_sensors_battery.sh [RUNS] [BUILD_DIR]
set -uo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
call=${2:-build}/quorvane-call

per_call_ms() {  # per_call_ms COMMAND... : mean wall milliseconds over $runs runs
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do "$@" >/dev/null 2>&1; done
  end=$(date +%s%N)
  echo $(((end - start) / runs / 1000000))
}

printf '%-34s %8s %14s\n' command "root /" "machine-full"
for cmd in no_such_command get_sensors get_batteries get_cpu_informations; do
  here=$(per_call_ms "$call" "$cmd")
  fixture=$(QUORVANE_SYSROOT=tests/fixtures/machine-full per_call_ms "$call" "$cmd")
  printf '%-34s %6s ms %11s ms\n' "$cmd" "$here" "$fixture"
done
printf '%-34s %6s ms\n' "lscpu (one run)" "$(LC_ALL=C per_call_ms lscpu)"
