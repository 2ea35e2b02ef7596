"""Readings of the processor-time facility under Wine against the host's /proc/stat.

python3 readings_check.py <usage_probe.exe> <count> [minimum]

Runs the probe for count readings, each "<unix seconds at its end> <share>", while the
host's own /proc/stat is sampled; each reading is compared with the host's busy share
over the same second. The two agree whatever else the machine is running, so the check
holds on a loaded machine. With minimum, every reading must be at least that (a load of
the caller's covers every processor it may use).
"""

import os
import subprocess
import sys
import threading
import time

TOLERANCE = 15  # points: the two windows line up only to a few hundredths of a second


def stat_sample():
    with open("/proc/stat") as f:
        values = [int(v) for v in f.readline().split()[1:9]]
    # user nice system idle iowait irq softirq steal; I/O wait counts as not busy here,
    # a few points at most either way.
    idle = values[3] + values[4]
    return sum(values), idle


def main():
    probe, count = sys.argv[1], int(sys.argv[2])
    minimum = int(sys.argv[3]) if len(sys.argv) > 3 else None
    samples, stop = [], threading.Event()

    def sample():
        while not stop.is_set():
            samples.append((time.time(), *stat_sample()))
            time.sleep(0.01)

    sampler = threading.Thread(target=sample, daemon=True)
    sampler.start()
    env = dict(os.environ, WINEDEBUG="-all")
    try:
        out = subprocess.run(["wine", probe, str(count)], stdin=subprocess.DEVNULL,
                             capture_output=True, text=True, env=env, timeout=300).stdout
    finally:
        stop.set()
        sampler.join()

    def at(t):
        return min(samples, key=lambda s: abs(s[0] - t))

    rows = []
    for line in out.replace("\r", "").splitlines():
        end, share = line.split()
        end, share = float(end), int(share)
        (_, total0, idle0), (_, total1, idle1) = at(end - 1), at(end)
        reference = 100 * (1 - (idle1 - idle0) / max(1, total1 - total0))
        rows.append((share, reference))
    print(" ".join("%d (host %.0f)" % r for r in rows))
    if len(rows) != count:
        sys.exit("readings: %d of %d readings: %r" % (len(rows), count, out))
    if any(share < 0 for share, _ in rows):
        sys.exit("readings: a reading failed")
    mean_diff = sum(abs(s - r) for s, r in rows) / len(rows)
    if mean_diff > TOLERANCE:
        sys.exit("readings: %.1f points from the host's share on average, want %d at most"
                 % (mean_diff, TOLERANCE))
    if minimum is not None and min(s for s, _ in rows) < minimum:
        sys.exit("readings: under full load a reading was %d, want %d or more"
                 % (min(s for s, _ in rows), minimum))


if __name__ == "__main__":
    main()
