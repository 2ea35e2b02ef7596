"""The program's real page in the real window under Xvfb: python3 gauge_test.py <gauge_probe>.

The probe holds the statistics service's readings back until told, so the test knows
which readings the page was sent; the gauge is read through the probe script. Takes its
helpers from tests/support (on PYTHONPATH).
"""

import decimal
import json
import math
import os
import sys
import time

from output import Output
from xsession import XSession, wait_exit

TITLE = "Tarnwick"
BACKGROUND = (19, 19, 19)


class Gauge:
    def __init__(self, proc, out):
        self.proc, self.out = proc, out

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def probe(self, timeout=60):
        """The page's state; a probe sent before the page has loaded goes unanswered, and
        an answer that comes late is taken by a later probe (states only move forward)."""
        deadline = time.monotonic() + timeout
        while True:
            self.send("probe")
            try:
                return json.loads(self.out.wait_for("REPORT ", timeout=2))
            except AssertionError:
                if time.monotonic() > deadline or self.proc.poll() is not None:
                    raise

    def settles(self, done, what, timeout=60):
        """Probes until done(state) holds; the chart animates towards a new value."""
        deadline = time.monotonic() + timeout
        while True:
            state = self.probe()
            if done(state) or time.monotonic() > deadline:
                assert done(state), "%s; the page shows %s" % (what, state)
                return state
            time.sleep(0.2)


def shows(percent):
    def done(state):
        return (state.get("label") == "CPU Usage" and state.get("value") == "%d%%" % percent
                and abs(state["filled"] - percent / 100) < 0.01)
    return done


def round_half_away(share):
    """Rounds as the service does (halves away from zero), on the exact value."""
    return int(decimal.Decimal(share).quantize(0, decimal.ROUND_HALF_UP))


def near(colour, other, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, other))


def ring_pixels(x, wid, state, angles):
    """Screen colours on the track's centre line at the angles, clockwise from the top."""
    cx, cy, _, _ = x.geometry(wid)
    ring = state["ring"]
    points = [(round(cx + ring["x"] + ring["r"] * math.sin(math.radians(a))),
               round(cy + ring["y"] - ring["r"] * math.cos(math.radians(a)))) for a in angles]
    return x.pixels(points)


def check_screenshot(x, wid, state):
    """At 37 % the arc covers the ring's first 133 degrees; the track shows beyond it."""
    arc = ring_pixels(x, wid, state, [20, 60, 100])
    track = ring_pixels(x, wid, state, [180, 240, 300])
    inside = ring_pixels(x, wid, {"ring": dict(state["ring"], r=state["ring"]["r"] +
                                               state["stroke"])}, [200, 250])
    assert all(near(p, arc[0], 8) for p in arc), arc
    assert all(near(p, track[0], 8) for p in track), track
    assert not near(arc[0], track[0]) and not near(arc[0], BACKGROUND), (arc, track)
    assert not near(track[0], BACKGROUND), track
    assert all(near(p, BACKGROUND, 2) for p in inside), inside  # beyond the ring
    # Kept outside the tree, for a look by eye.
    keep = os.environ.get("TARNWICK_GAUGE_SCREENSHOT")
    if keep:
        x.run("import", "-window", wid, keep)


def main():
    binary = sys.argv[1]
    with XSession() as x:
        proc = x.start([binary], stdin=True)
        out = Output(proc)
        gauge = Gauge(proc, out)
        try:
            wid = x.find_window(TITLE)
            # Before any reading: one root element, the empty gauge.
            state = gauge.settles(shows(0), "the gauge at 0 %")
            assert state["apps"] == 1 and state["readings"] == [], state

            # Real readings of the statistics service; the gauge shows the last one.
            gauge.send("readings 3")
            measured = [float(out.wait_for("MEASURED ")) for _ in range(3)]
            state = gauge.settles(lambda s: len(s["readings"]) == 3, "three readings")
            readings = [r[0]["avg"] for r in state["readings"]]
            assert readings == [round_half_away(m) for m in measured], (readings, measured)
            gauge.settles(shows(readings[-1]), "the last reading %s" % readings)

            # A reading of the test's own, through the same emitter.
            gauge.send('emit [{"avg":37}]')
            state = gauge.settles(shows(37), "the reading 37")
            # The screen may show the page's state a few frames late on a loaded machine.
            deadline = time.monotonic() + 30
            while True:
                try:
                    check_screenshot(x, wid, state)
                    break
                except AssertionError:
                    if time.monotonic() > deadline:
                        raise
                    time.sleep(0.2)

            x.run("wmctrl", "-F", "-c", TITLE)
            code = wait_exit(proc, 30)
            assert code == 0, code
        finally:
            if proc.poll() is None:
                proc.kill()
            proc.wait()
            sys.stderr.write(out.stderr_tail())
    print("ok gauge")


if __name__ == "__main__":
    main()
