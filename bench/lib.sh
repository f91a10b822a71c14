# What the shell benches share: the process tree under a pid, its processor ticks and its PSS,
# and a private Xvfb. Sourced (`source bench/lib.sh` from the root of the checkout), not run.

# tree PID: the process tree under PID (itself included), one pid a line. Processes come and go
# while the table is read; one that is gone is skipped.
tree() {
  local root=$1 f line pid p
  local -a fields
  local -A parent=()
  for f in /proc/[0-9]*/stat; do
    { read -r line <"$f"; } 2>/dev/null || continue
    read -ra fields <<<"${line##*) }"
    pid=${f#/proc/}
    parent[${pid%/stat}]=${fields[1]}
  done
  for pid in "${!parent[@]}"; do
    for ((p = pid; p > 0; p = ${parent[$p]:-0})); do
      if ((p == root)); then
        echo "$pid"
        break
      fi
    done
  done
}

# ticks_of PID...: the summed utime + stime of the pids, with those of their children that have
# ended and been waited for (cutime + cstime): a subject's short-lived helpers count as its own.
# A pid that is gone counts 0.
ticks_of() {
  local sum=0 pid rest
  local -a f
  for pid in "$@"; do
    rest=$(cat "/proc/$pid/stat" 2>/dev/null) || continue
    rest=${rest##*) }
    read -ra f <<<"$rest"
    sum=$((sum + f[11] + f[12] + f[13] + f[14]))
  done
  echo "$sum"
}

# pss_of PID...: the summed PSS in kB of the pids (from smaps_rollup).
pss_of() {
  local sum=0 pid kb
  for pid in "$@"; do
    kb=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup" 2>/dev/null) || continue
    sum=$((sum + ${kb:-0}))
  done
  echo "$sum"
}

# start_xvfb DIR: starts Xvfb on a free display (its number written to DIR/display), sets
# xvfb_pid and exports DISPLAY; no Wayland. -noreset: a server reset when its last client
# leaves would close a program that is still connecting.
start_xvfb() {
  Xvfb -displayfd 4 -screen 0 1280x800x24 -nolisten tcp -noreset 4>"$1/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 1 100); do [[ -s "$1/display" ]] && break; sleep 0.2; done
  export DISPLAY=":$(cat "$1/display")"
  unset WAYLAND_DISPLAY
}
