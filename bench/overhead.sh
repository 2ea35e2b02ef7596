#!/usr/bin/env bash
# Overhead of the running program: starts it under its own Xvfb, lets it settle for 10 s,
# then measures for 60 s and prints
#   - processor time of the whole process tree (the program and WebKit's helper
#     processes) as % of one core,
#   - total PSS of that tree at the end,
#   - the time from exec to the window being mapped.
# Usage: bench/overhead.sh [path/to/tarnwick]   (default: build/release/tarnwick)
# Not a test: the figures depend on the machine.
set -euo pipefail

binary=${1:-$(dirname "$0")/../build/release/tarnwick}
settle=${SETTLE_SECONDS:-10}
measure=${MEASURE_SECONDS:-60}
[ -x "$binary" ] || { echo "overhead: no program at $binary" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
export HOME="$work" XDG_RUNTIME_DIR="$work"

mapped() { xwininfo -name Tarnwick 2>/dev/null | grep -q IsViewable; }

start_ns=$(date +%s%N)
"$binary" >"$work/out" 2>&1 &
program=$!
pids=("$program" "${pids[@]}")
until mapped; do
  kill -0 "$program" 2>/dev/null || { echo "overhead: the program ended" >&2; exit 1; }
  sleep 0.002
done
mapped_ms=$(( ($(date +%s%N) - start_ns) / 1000000 ))

# The program and every process below it.
tree() {
  local all=("$1") i=0
  while [ $i -lt ${#all[@]} ]; do
    for child in $(cat /proc/"${all[$i]}"/task/*/children 2>/dev/null); do all+=("$child"); done
    i=$((i + 1))
  done
  echo "${all[@]}"
}
# Processor ticks (user + system) of the given processes, each as "pid ticks".
ticks() {
  for pid in "$@"; do
    awk -v pid="$pid" '{ sub(/^.*\) /, ""); print pid, $12 + $13 }' /proc/"$pid"/stat 2>/dev/null || true
  done
}

sleep "$settle"
before=$(ticks $(tree "$program"))
t0=$(date +%s%N)
sleep "$measure"
after=$(ticks $(tree "$program"))
t1=$(date +%s%N)

hz=$(getconf CLK_TCK)
cpu=$(awk -v hz="$hz" -v ns=$((t1 - t0)) '
  NR == FNR { start[$1] = $2; next }
  { used += $2 - (($1 in start) ? start[$1] : 0) }
  END { printf "%.1f", used / hz / (ns / 1e9) * 100 }' <(echo "$before") <(echo "$after"))
pss_kb=0
processes=0
for pid in $(tree "$program"); do
  kb=$(awk '/^Pss:/ { print $2 }' /proc/"$pid"/smaps_rollup 2>/dev/null || echo 0)
  pss_kb=$((pss_kb + ${kb:-0}))
  processes=$((processes + 1))
done

kill -INT "$program"
code=0
wait "$program" || code=$?

echo "processor time (${measure} s after ${settle} s settle, ${processes} processes): ${cpu} % of one core"
echo "total PSS: $((pss_kb / 1024)) MiB"
echo "exec to window mapped: ${mapped_ms} ms"
echo "exit code after SIGINT: ${code}"
