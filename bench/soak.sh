#!/usr/bin/env bash
# Soak run: the real program under its own Xvfb for a long time (default one hour).
# Every minute it prints the RSS and PSS of the program's own process and of its whole
# process tree (the program and WebKit's helper processes); at the end the growth per
# hour of each, as the least-squares slope over the samples after the first minute.
# Usage: bench/soak.sh [TARNWICK] [SECONDS]
#   (defaults: build/test/tarnwick and 3600)
# Not a test: the goal (no growth beyond noise, under 1 MB an hour in the program's own
# process) is read off the figures.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# The whole run happens in an X session of its own (Xvfb and a window manager).
if [ -z "${BENCH_XSESSION:-}" ]; then
  BENCH_XSESSION=1 exec /usr/bin/python3 "$here/../tests/support/xsession.py" "$0" "$@"
fi

binary=${1:-$here/../build/test/tarnwick}
duration=${2:-3600}
[[ $duration =~ ^[0-9]+$ ]] || { echo "soak: SECONDS must be a whole number" >&2; exit 1; }
[ -x "$binary" ] || { echo "soak: no program at $binary" >&2; exit 1; }

# shellcheck source=process_tree.sh
. "$here/process_tree.sh"
work=$(mktemp -d)
program=
trap 'if [ -n "$program" ]; then kill "$program" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

"$binary" >"$work/out" 2>&1 &
program=$!

# RSS and PSS of one process in KiB, as "rss pss".
memory_of() {
  awk '/^Rss:/ { r = $2 } /^Pss:/ { p = $2 } END { print r + 0, p + 0 }' \
    /proc/"$1"/smaps_rollup 2>/dev/null || echo 0 0
}

# "seconds own_rss own_pss tree_rss tree_pss processes", memory in KiB.
sample() {
  local rss=0 pss=0 r p own n=0
  own=$(memory_of "$program")
  for pid in $(tree "$program"); do
    read -r r p < <(memory_of "$pid")
    rss=$((rss + r)) pss=$((pss + p)) n=$((n + 1))
  done
  echo "$1 $own $rss $pss $n"
}

alive() { kill -0 "$program" 2>/dev/null; }

echo "soak: $binary for ${duration} s; memory in MiB"
printf '%6s %10s %10s %10s %10s %5s\n' minute own_rss own_pss tree_rss tree_pss procs
start=$(date +%s)
: >"$work/samples"
for ((minute = 1; minute * 60 <= duration; minute++)); do
  sleep $((start + minute * 60 - $(date +%s)))
  alive || { echo "soak: the program ended" >&2; tail -5 "$work/out" >&2; exit 1; }
  sample "$((minute * 60))" | tee -a "$work/samples" |
    awk '{ printf "%6d %10.2f %10.2f %10.2f %10.2f %5d\n", $1 / 60, $2 / 1024, $3 / 1024,
           $4 / 1024, $5 / 1024, $6 }'
done

alive || { echo "soak: the program ended" >&2; exit 1; }
kill -INT "$program"
code=0
wait "$program" || code=$?

# Least-squares slope of each column over the samples after the first, in MiB an hour.
awk 'NR > 1 { n++; x[n] = $1; for (c = 2; c <= 5; c++) y[c, n] = $c }
  END {
    if (n < 2) { print "growth per hour: too few samples (run at least 3 minutes)"; exit }
    split("own_rss own_pss tree_rss tree_pss", name)
    for (i = 1; i <= n; i++) mx += x[i] / n
    for (i = 1; i <= n; i++) sxx += (x[i] - mx) ^ 2
    printf "growth per hour (from minute 2 on, %d samples):", n
    for (c = 2; c <= 5; c++) {
      my = 0; sxy = 0
      for (i = 1; i <= n; i++) my += y[c, i] / n
      for (i = 1; i <= n; i++) sxy += (x[i] - mx) * (y[c, i] - my)
      printf " %s %+.2f MiB", name[c - 1], sxy / sxx * 3600 / 1024
    }
    print ""
  }' "$work/samples"
echo "errors logged: $(grep -c ' level=error ' "$work/out" || true); exit code after SIGINT: $code"
