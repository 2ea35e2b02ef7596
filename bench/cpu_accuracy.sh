#!/usr/bin/env bash
# Compares GetCPUUsage with an independent reference over the same seconds at four loads:
# idle, a quarter, half and all cores kept busy by stress-ng. The reference is mpstat's
# 100 - %idle, which counts I/O wait as busy as GetCPUUsage does.
#   bench/cpu_accuracy.sh [USAGE_PROBE] [SECONDS_PER_LOAD]
#   (defaults: build/test/bench/usage_probe, built with the tests, and 20)
# Needs mpstat and stress-ng (scripts/setup.sh test). Not a test: the figures are read off.
set -euo pipefail
probe=${1:-$(dirname "$0")/../build/test/bench/usage_probe}
seconds=${2:-20}
[[ $seconds =~ ^[0-9]+$ ]] || { echo "cpu_accuracy: SECONDS must be a whole number" >&2; exit 1; }
[ -x "$probe" ] || { echo "cpu_accuracy: no usage probe at $probe" >&2; exit 1; }
for tool in mpstat stress-ng; do
  command -v "$tool" >/dev/null ||
    { echo "cpu_accuracy: no $tool here; scripts/setup.sh test installs it" >&2; exit 1; }
done
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"; kill $(jobs -p) 2>/dev/null || true' EXIT

printf '%-10s %8s %10s %10s %8s\n' load samples mean_diff mean_abs spread
for share in 0 4 2 1; do
  if [ "$share" -eq 0 ]; then workers=0; label=idle; else workers=$((cores / share)); label="$workers/$cores"; fi
  [ "$share" -ne 0 ] && [ "$workers" -eq 0 ] && workers=1
  if [ "$workers" -gt 0 ]; then
    stress-ng --cpu "$workers" --cpu-load 100 --timeout $((seconds + 10))s >/dev/null 2>&1 &
    stress=$!
  fi
  sleep 2
  # Both start on the same second; mpstat stamps each line with its end time.
  LC_ALL=C mpstat -o JSON 1 "$seconds" >"$work/mpstat.json" &
  mp=$!
  "$probe" "$seconds" >"$work/probe.txt"
  wait "$mp"
  [ "$workers" -gt 0 ] && { kill "$stress" 2>/dev/null || true; wait "$stress" 2>/dev/null || true; }
  /usr/bin/python3 - "$work/mpstat.json" "$work/probe.txt" "$label" <<'PY'
import json, statistics, sys
mp = json.load(open(sys.argv[1]))["sysstat"]["hosts"][0]["statistics"]
ref = [100 - s["cpu-load"][0]["idle"] for s in mp]
ours = [int(l.split()[1]) for l in open(sys.argv[2]) if l.strip()]
n = min(len(ref), len(ours))
diffs = [ours[i] - ref[i] for i in range(n)]
print(f"{sys.argv[3]:<10} {n:8d} {statistics.mean(diffs):10.2f} "
      f"{statistics.mean(abs(d) for d in diffs):10.2f} {statistics.pstdev(diffs):8.2f}")
PY
done
