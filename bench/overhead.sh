#!/usr/bin/env bash
# Overhead of the running program: starts it under its own Xvfb, lets it settle for 10 s,
# then measures for 60 s and prints
#   - processor time of the whole process tree (the program and WebKit's helper
#     processes) as % of one core,
#   - total PSS and USS of that tree: at the end, and mean and max over the measurement,
#   - the times from exec to the window being mapped and to the gauge's first frame.
# Usage: bench/overhead.sh [TARNWICK] [SECONDS]
#   (defaults: build/test/tarnwick and 60; SETTLE_SECONDS, default 10, before measuring)
# Not a test: the figures depend on the machine.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# The whole run happens in an X session of its own (Xvfb and a window manager).
if [ -z "${BENCH_XSESSION:-}" ]; then
  BENCH_XSESSION=1 exec /usr/bin/python3 "$here/../tests/support/xsession.py" "$0" "$@"
fi

binary=${1:-$here/../build/test/tarnwick}
measure=${2:-60}
settle=${SETTLE_SECONDS:-10}
[[ $measure =~ ^[0-9]+$ && $settle =~ ^[0-9]+$ ]] ||
  { echo "overhead: SECONDS and SETTLE_SECONDS must be whole numbers" >&2; exit 1; }
[ -x "$binary" ] || { echo "overhead: no program at $binary" >&2; exit 1; }

# shellcheck source=process_tree.sh
. "$here/process_tree.sh"
work=$(mktemp -d)
program=
trap 'if [ -n "$program" ]; then kill "$program" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

mapped() { xwininfo -name Tarnwick 2>/dev/null | grep -q IsViewable; }
start_ns=$(date +%s%N)
"$binary" >"$work/out" 2>&1 &
program=$!
until mapped; do
  kill -0 "$program" 2>/dev/null || { echo "overhead: the program ended" >&2; exit 1; }
  sleep 0.002
done
mapped_ms=$(( ($(date +%s%N) - start_ns) / 1000000 ))
window=$(xwininfo -name Tarnwick | awk '/Window id:/ { print $4 }')
frame_ms=$(/usr/bin/python3 "$here/first_frame.py" "$window" "$start_ns")

# Processor ticks (user + system) of the given processes, each as "pid ticks".
ticks() {
  for pid in "$@"; do
    awk -v pid="$pid" '{ sub(/^.*\) /, ""); print pid, $12 + $13 }' /proc/"$pid"/stat 2>/dev/null || true
  done
}

# Total PSS and USS of the tree in KiB, as "pss uss".
memory() {
  local pss_sum=0 uss_sum=0 pss uss
  for pid in $(tree "$program"); do
    read -r pss uss < <(awk '/^Pss:/ { p = $2 } /^Private_(Clean|Dirty):/ { u += $2 }
      END { print p + 0, u + 0 }' /proc/"$pid"/smaps_rollup 2>/dev/null || echo 0 0)
    pss_sum=$((pss_sum + ${pss:-0}))
    uss_sum=$((uss_sum + ${uss:-0}))
  done
  echo "$pss_sum $uss_sum"
}

sleep "$settle"
before=$(ticks $(tree "$program"))
t0=$(date +%s%N)
# The heap grows and shrinks with the chart's redraws: memory is sampled through the
# measurement, every 5 s, besides its value at the end.
samples=()
for _ in $(seq $((measure / 5))); do
  sleep 5
  samples+=("$(memory)")
done
sleep $((measure % 5))
after=$(ticks $(tree "$program"))
t1=$(date +%s%N)

hz=$(getconf CLK_TCK)
cpu=$(awk -v hz="$hz" -v ns=$((t1 - t0)) '
  NR == FNR { start[$1] = $2; next }
  { used += $2 - (($1 in start) ? start[$1] : 0) }
  END { printf "%.1f", used / hz / (ns / 1e9) * 100 }' <(echo "$before") <(echo "$after"))
processes=$(tree "$program" | wc -w)
read -r pss_kb uss_kb < <(memory)
# Library pages shared with WebKit processes outside the tree lower its PSS.
mine=" $(tree "$program") "
others=0
for pid in $(pgrep -f 'WebKit(Web|Network)Process' || true); do
  [[ $mine == *" $pid "* ]] || others=$((others + 1))
done

kill -INT "$program"
code=0
wait "$program" || code=$?

echo "processor time (${measure} s after ${settle} s settle, ${processes} processes): ${cpu} % of one core"
summary() {  # column of the samples, then the value at the end, in KiB
  printf '%s\n' "${samples[@]}" | awk -v col="$1" -v end="$2" '
    { sum += $col; if ($col > max) max = $col; n++ }
    END { if (!n) { sum = max = end; n = 1 }
          mib = 1024; printf "%d MiB (%d MB) at the end, mean %d MiB, max %d MiB",
          end / mib, end * 1.024 / 1000, sum / n / mib, max / mib }'
}
echo "total PSS: $(summary 1 "$pss_kb"); WebKit processes outside the tree: ${others}"
echo "total USS: $(summary 2 "$uss_kb")"
echo "exec to window mapped: ${mapped_ms} ms"
echo "exec to first gauge frame: ${frame_ms} ms"
echo "exit code after SIGINT: ${code}"
