"""Fault runs under Xvfb: python3 fault_test.py <case> <binary>.

The binary is the real program or the fault probe, as the case needs. Exit code 77 means
skipped (no private mount namespace for the program). Takes its helpers from tests/support
(on PYTHONPATH)."""

import json
import os
import re
import subprocess
import sys
import tempfile
import time

from output import running
from xsession import XSession, wait_exit, wait_for

SKIP = 77
PROGRAM_TITLE = "Tarnwick"
PROBE_TITLE = "Tarnwick fault probe"
STATS_ERROR = re.compile(r' level=error msg="\[Stats\] Unable to get cpu stats')


def rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(r"^VmRSS:\s+(\d+) kB", f.read(), re.M).group(1))


def descendants(pid):
    """The process ids below pid, with their command lines."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                parents[int(entry)] = int(fields[1])
            except (OSError, IndexError):
                pass
    found, frontier = set(), {pid}
    while frontier:
        frontier = {p for p, parent in parents.items() if parent in frontier} - found
        found |= frontier
    return {p: cmdline(p) for p in found}


def cmdline(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return f.read().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        return None


def alive(pid, was):
    """Whether pid still runs as the process it was (not reaped, not reused)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return False
    return state != "Z" and cmdline(pid) == was


def unreadable_stat_argv(argv, empty):
    """argv run in a private mount namespace with the empty file bound over /proc/stat,
    or None when this machine does not allow one."""
    probe = subprocess.run(["unshare", "-m", "--propagation", "private", "/bin/sh", "-c",
                            'mount --bind "$1" /proc/stat', "sh", empty], capture_output=True)
    if probe.returncode != 0:
        print("skipped: no private mount namespace here (unshare -m needs root): %s"
              % probe.stderr.decode(errors="replace").strip())
        return None
    return ["unshare", "-m", "--propagation", "private", "/bin/sh", "-c",
            'mount --bind "$1" /proc/stat && shift && exec "$@"', "sh", empty] + argv


def close_window(x, title):
    x.find_window(title)
    x.run("wmctrl", "-F", "-c", title)


def unreadable_stat_probe(x, proc, out):
    """Error lines and [null] events at the queue's pace, page calls still answered."""
    # The page reports 500 ms after each answer: the window from its first report to its
    # last lasts 6.5 s at least, however late the page loaded and however slow it runs.
    reports = []
    while len(reports) < 14:
        line = out.take("REPORT ", timeout=60)
        reports.append((line.at, line.counted, json.loads(line.text)))
    first, last = reports[0], reports[-1]
    seconds = last[0] - first[0]
    nulls = last[2]["nulls"] - first[2]["nulls"]
    lines = last[1] - first[1]
    print("null events %.0f/s, error lines %.0f/s over %.1f s, %d reports; slowest call %d ms"
          % (nulls / seconds, lines / seconds, seconds, len(reports),
             max(r["callMs"] for _, _, r in reports)))
    for _, errors, report in reports:
        assert report["readings"] == 0 and report["other"] == 0, report
        # A page call measures afresh, fails on the first sample and answers null without
        # the second; one that waited for it would take a second.
        assert report["call"] is None and report["callMs"] < 900, report
        # Every null event was logged first, and the log line came out ahead of the report;
        # what was logged and not yet delivered waits in the queue of 100, in delivery or
        # in the page call's answer.
        assert report["nulls"] <= errors, (report, errors)
    # No one-second rhythm and no back-off: that would be 7 or fewer in this window.
    assert nulls >= 100 and lines >= 100, (nulls, lines)
    close_window(x, PROBE_TITLE)
    assert wait_exit(proc, 30) == 0


def unreadable_stat_program(x, proc, out):
    """The real program: error lines without end, no crash, memory flat, closes at once."""
    x.find_window(PROGRAM_TITLE)
    # Past start-up: the queue of 100 has filled and the page takes the events.
    wait_for(lambda: out.counted_now() >= 1000, "the first 1000 error lines", 60)
    time.sleep(5)  # the page has painted, the program's memory has settled
    rss_start, errors_start, t_start = rss_kb(proc.pid), out.counted_now(), time.monotonic()
    # Memory over a count of failed readings, not over a time: a slow machine makes fewer.
    wait_for(lambda: out.counted_now() >= errors_start + 8000, "8000 more error lines", 90)
    rss_end, errors_end, t_end = rss_kb(proc.pid), out.counted_now(), time.monotonic()
    assert proc.poll() is None, proc.returncode
    print("error lines %.0f/s; program RSS %d kB -> %d kB over %d lines"
          % ((errors_end - errors_start) / (t_end - t_start), rss_start, rss_end,
             errors_end - errors_start))
    assert rss_end - rss_start < 20 * 1024, (rss_start, rss_end)
    start = time.monotonic()
    close_window(x, PROGRAM_TITLE)
    code = wait_exit(proc, 30)
    seconds = time.monotonic() - start
    assert code == 0, code
    print("exit %.1f ms after the close request" % (seconds * 1000))
    assert seconds < 10, seconds  # normally tens of milliseconds; a loose bound for load


def stalled_page(x, proc, out):
    """The emitter waits once 100 events are queued; all arrive, in order."""
    emitted = []
    while len(emitted) < 400:
        number, at = out.wait_for("EMITTED ", timeout=60).split()
        emitted.append((int(number), float(at)))
    got = json.loads(out.wait_for("REPORT ", timeout=60))
    assert [n for n, _ in emitted] == list(range(400))
    gaps = [(emitted[i + 1][1] - emitted[i][1], emitted[i][0]) for i in range(len(emitted) - 1)]
    longest, before = max(gaps)
    print("emitter waited %.1f s after event %d" % (longest / 1000, before))
    # The page blocks on event 5 for 10 s; 6 .. 105 fill the queue and the emitter waits
    # at 106 until the page takes events again.
    assert longest > 5000, gaps
    assert before == 105, before
    assert got == list(range(400)), got
    close_window(x, PROBE_TITLE)
    assert wait_exit(proc, 30) == 0


def close_in_flight(x, proc, out, title, ready):
    """Closes the window while work is in flight: exit code 0 at once, no helper left."""
    ready()
    # However slowly the page loads here, its web process has started before the close.
    wait_for(lambda: any("WebKitWebProcess" in c for c in descendants(proc.pid).values() if c),
             "WebKit's web process", 60)
    time.sleep(1.5)  # the sampling task is inside a one-second measurement
    helpers = descendants(proc.pid)
    start = time.monotonic()
    x.run("wmctrl", "-F", "-c", title)
    # The probe's slow call runs for 60 s: a close that waited for it would time out here.
    code = wait_exit(proc, 30)
    exited = time.monotonic()
    assert code == 0, code
    print("exit %.1f ms after the close request" % ((exited - start) * 1000))
    assert exited - start < 10, exited - start  # normally tens of milliseconds
    deadline = time.monotonic() + 30
    while any(alive(p, c) for p, c in helpers.items()) and time.monotonic() < deadline:
        time.sleep(0.05)
    left = {p: c for p, c in helpers.items() if alive(p, c)}
    print("helpers %s gone %.0f ms after exit"
          % (sorted(c.split()[0] for c in helpers.values() if c),
             (time.monotonic() - exited) * 1000))
    assert not left, left
    return start, exited


def close_in_flight_probe(x, proc, out):
    def ready():
        # From two page calls on threads of their own: in either order.
        out.take_all(["SLOW started", "REPORT calling"])
    start, exited = close_in_flight(x, proc, out, PROBE_TITLE, ready)
    out.wait_end()
    text = out.wait_for("RETURNED ")
    # The probe's clock is the test's: CLOCK_MONOTONIC.
    print("RunShell returned %.1f ms after the close request, exit %.1f ms after that"
          % ((float(text) / 1000 - start) * 1000, (exited - float(text) / 1000) * 1000))


def close_in_flight_program(x, proc, out):
    close_in_flight(x, proc, out, PROGRAM_TITLE, lambda: x.find_window(PROGRAM_TITLE))


CASES = {
    # case: (probe mode or None for the real program, unreadable /proc/stat)
    "unreadable_stat_probe": ("nulls", True),
    "unreadable_stat_program": (None, True),
    "stalled_page": ("stall", False),
    "close_in_flight_probe": ("inflight", False),
    "close_in_flight_program": (None, False),
}


def main():
    case, binary = sys.argv[1], sys.argv[2]
    mode, unreadable = CASES[case]
    argv = [binary] + ([mode] if mode else [])
    with tempfile.NamedTemporaryFile(prefix="tarnwick-empty-stat-") as empty:
        if unreadable:
            argv = unreadable_stat_argv(argv, empty.name)
            if argv is None:
                sys.exit(SKIP)
        with XSession() as x:
            with running(x, argv, count=STATS_ERROR) as (proc, out):
                globals()[case](x, proc, out)
    print("ok", case)


if __name__ == "__main__":
    main()
