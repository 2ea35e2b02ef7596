"""Fault runs under Xvfb: python3 fault_test.py <case> <binary>.

The binary is the real program or the fault probe, as the case needs. Exit code 77 means
skipped (no private mount namespace for the program)."""

import json
import os
import queue
import re
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
from xsession import XSession, wait_exit  # noqa: E402

SKIP = 77
PROGRAM_TITLE = "Tarnwick"
PROBE_TITLE = "Tarnwick fault probe"
STATS_ERROR = re.compile(r' level=error msg="\[Stats\] Unable to get cpu stats')


class Output:
    """The process's standard output, line by line, each with the time it was read."""

    def __init__(self, proc):
        self.lines = queue.Queue()
        self.errors = 0  # "[Stats] Unable to get cpu stats" lines so far
        self.seen = []
        self.stderr = []
        threading.Thread(target=self._read, args=(proc.stdout,), daemon=True).start()
        # Drained as it comes, so that a chatty helper can never block the program.
        threading.Thread(target=self.stderr.extend, args=(proc.stderr,), daemon=True).start()

    def _read(self, stream):
        for line in stream:
            if STATS_ERROR.search(line):
                self.errors += 1
                continue
            self.lines.put((time.monotonic(), line.rstrip("\n")))
        self.lines.put((time.monotonic(), None))

    def wait_for(self, prefix, timeout=30):
        """The rest of the next line that starts with prefix, and the time it was read."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                at, line = self.lines.get(timeout=max(0.01, deadline - time.monotonic()))
            except queue.Empty:
                at, line = None, None
            if line is None:
                raise AssertionError("no line %r; seen: %s" % (prefix, "\n".join(self.seen[-20:])))
            self.seen.append(line)
            if line.startswith(prefix):
                return line[len(prefix):], at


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
    reports = []
    start = time.monotonic()
    while time.monotonic() - start < 12:
        text, at = out.wait_for("REPORT ")
        reports.append((at, out.errors, json.loads(text)))
    first, last = reports[1], reports[-1]
    seconds = last[0] - first[0]
    null_rate = (last[2]["nulls"] - first[2]["nulls"]) / seconds
    line_rate = (last[1] - first[1]) / seconds
    print("null events %.0f/s, error lines %.0f/s over %.1f s, %d reports"
          % (null_rate, line_rate, seconds, len(reports)))
    for _, errors, report in reports:
        assert report["readings"] == 0 and report["other"] == 0, report
        # A page call measures afresh, fails on the first sample and answers null at once.
        assert report["call"] is None and report["callMs"] < 500, report
        # Every null event was logged first; what was logged and not yet delivered
        # waits in the queue of 100, in delivery or in the page call's answer.
        assert report["nulls"] <= errors, (report, errors)
    # No one-second rhythm and no back-off: far faster than one a second.
    assert null_rate > 50 and line_rate > 50, (null_rate, line_rate)
    assert len(reports) >= 12, len(reports)  # the window kept answering twice a second
    close_window(x, PROBE_TITLE)
    assert wait_exit(proc, 10) == 0


def unreadable_stat_program(x, proc, out):
    """The real program: error lines without end, no crash, memory flat, closes at once."""
    x.find_window(PROGRAM_TITLE)
    time.sleep(5)
    rss_start, errors_start, t_start = rss_kb(proc.pid), out.errors, time.monotonic()
    time.sleep(15)
    rss_end, errors_end, t_end = rss_kb(proc.pid), out.errors, time.monotonic()
    assert proc.poll() is None, proc.returncode
    rate = (errors_end - errors_start) / (t_end - t_start)
    print("error lines %.0f/s; program RSS %d kB -> %d kB over %.0f s"
          % (rate, rss_start, rss_end, t_end - t_start))
    assert rate > 50, rate
    assert rss_end - rss_start < 20 * 1024, (rss_start, rss_end)
    start = time.monotonic()
    close_window(x, PROGRAM_TITLE)
    assert wait_exit(proc, 10) == 0
    assert time.monotonic() - start < 5


def stalled_page(x, proc, out):
    """The emitter waits once 100 events are queued; all arrive, in order."""
    emitted = []
    while len(emitted) < 400:
        text, _ = out.wait_for("EMITTED ", timeout=60)
        number, at = text.split()
        emitted.append((int(number), float(at)))
    got = json.loads(out.wait_for("REPORT ", timeout=60)[0])
    assert [n for n, _ in emitted] == list(range(400))
    gaps = [(emitted[i + 1][1] - emitted[i][1], emitted[i][0]) for i in range(len(emitted) - 1)]
    longest, before = max(gaps)
    print("emitter waited %.1f s after event %d" % (longest / 1000, before))
    # The page blocks on event 5; 6 .. 105 fill the queue and the emitter waits at 106.
    assert longest > 8000, gaps
    assert before == 105, before
    assert got == list(range(400)), got
    close_window(x, PROBE_TITLE)
    assert wait_exit(proc, 10) == 0


def close_in_flight(x, proc, out, title, ready):
    """Closes the window while work is in flight: exit code 0 at once, no helper left."""
    ready()
    time.sleep(1.5)  # the sampling task is inside a one-second measurement
    helpers = descendants(proc.pid)
    assert helpers, "no WebKit helper processes found"
    start = time.monotonic()
    x.run("wmctrl", "-F", "-c", title)
    code = wait_exit(proc, 10)
    exited = time.monotonic()
    assert code == 0, code
    print("exit %.1f ms after the close request" % ((exited - start) * 1000))
    assert exited - start < 2, exited - start
    deadline = time.monotonic() + 10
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
        out.wait_for("SLOW started")
        out.wait_for("REPORT calling")
    start, exited = close_in_flight(x, proc, out, PROBE_TITLE, ready)
    text, _ = out.wait_for("RETURNED ", timeout=5)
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
            proc = x.start(argv)
            out = Output(proc)
            try:
                globals()[case](x, proc, out)
            finally:
                if proc.poll() is None:
                    proc.kill()
                proc.wait()
                time.sleep(0.1)
                sys.stderr.write("".join(out.stderr[-50:]))
    print("ok", case)


if __name__ == "__main__":
    main()
