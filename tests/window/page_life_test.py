"""The dashboard stays live whatever happens to its web view, in the real window under
Xvfb with the program's real page:
python3 page_life_test.py <case> <gauge_probe> <drag_source>.

The gauge is read through the probe script, whose mark tells one document from the next.
"""

import os
import re
import signal
import sys
import time

from gauge_test import BACKGROUND, TITLE, Gauge, round_half_away, shows
from output import running
from xsession import XSession, wait_exit, wait_for

RELOADING = "[App] the page's process ended: it crashed; loading the page again"
GIVING_UP = re.compile(r"\[App\] the page's process ended: it crashed; 3 times within 60 s, "
                       r"so the page is not loaded again")
# Each end of the page's process is reported once; an evaluation that was under way when
# it ended may say that there is no page, and nothing else is an error.
NO_PAGE = "[App] script evaluation failed: there is no page, its process has ended"


def web_processes(pid):
    """The live WebKit web processes the program started."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                name, rest = f.read().split("(", 1)[1].rsplit(")", 1)
        except (OSError, IndexError):
            continue
        state, parent = rest.split()[:2]
        if int(parent) == pid and name.startswith("WebKitWebProces") and state != "Z":
            found.append(int(entry))
    return found


def live(gauge, document=None):
    """Waits for a page (another document than document) and shows it takes readings."""
    state = gauge.settles(lambda s: s.get("document") not in (None, document) and shows(0)(s),
                          "a new page with the gauge at 0 %", timeout=60)
    assert state["apps"] == 1 and state["readings"] == [], state
    gauge.send('emit [{"avg":37}]')
    state = gauge.settles(shows(37), "the reading 37")
    assert state["document"] == gauge.probe()["document"] and state["readings"] == [[{"avg": 37}]]
    return state["document"]


def seen(out):
    """Every line so far, the ones nobody waited for included."""
    return list(out.seen)


def errors(out):
    return [line.split(' msg="', 1)[1][:-1] for line in seen(out) if " level=error " in line]


def reading_lines(out):
    """The lines of the real readings taken so far, the sampling task's and the calls'."""
    return [line for line in seen(out) if line.startswith(("MEASURED ", "CALL DONE "))]


def reload(x, proc, out, gauge):
    first = live(gauge)
    # A call in flight when its document goes is answered nowhere; the readings the
    # sampling task takes meanwhile reach the new page.
    gauge.send("script backend.Stats.GetCPUUsage(); location.reload(); void 0")
    second = live(gauge, first)
    # The call and the sampling task wait for the same readings: let them through one at
    # a time until each has had one.
    while True:
        lines = reading_lines(out)
        sampled = [float(line.split()[1]) for line in lines if line.startswith("MEASURED ")]
        if sampled and any(line.startswith("CALL DONE ") for line in lines):
            break
        gauge.send("readings 1")
        wait_for(lambda: len(reading_lines(out)) > len(lines), "the reading let through")
    real = [[{"avg": round_half_away(share)}] for share in sampled]
    gauge.settles(lambda s: len(s["readings"]) == 1 + len(real), "the readings %s" % sampled)
    # The call had posted its answer before its thread ended, so the page would have been
    # given it before this reading.
    gauge.send('emit [{"avg":61}]')
    state = gauge.settles(lambda s: len(s["readings"]) == 2 + len(real) and shows(61)(s)
                          and s["answers"], "the reading 61 after the readings %s, and the "
                          "answers to the reports" % sampled)
    assert state["document"] == second, state
    assert state["readings"] == [[{"avg": 37}]] + real + [[{"avg": 61}]], (state, sampled)
    # The page made no call but its reports, so every answer it got is a report's.
    assert all(a == [None, "true"] for a in state["answers"]), state
    # Once more, through the same path: every document gets the whole page.
    gauge.send("script location.reload(); void 0")
    live(gauge, second)
    assert errors(out) == [], errors(out)


def kill_page_process(proc, killed):
    """Kills the program's web process with SIGKILL, as an out-of-memory kill does."""
    wait_for(lambda: [p for p in web_processes(proc.pid) if p not in killed], "a web process")
    victim = [p for p in web_processes(proc.pid) if p not in killed][0]
    os.kill(victim, signal.SIGKILL)
    killed.append(victim)


def one_kill(x, proc, out, gauge):
    first = live(gauge)
    kill_page_process(proc, [])
    wait_for(lambda: RELOADING in errors(out), "the line on the ended process")
    live(gauge, first)
    lines = errors(out)
    assert lines.count(RELOADING) == 1 and set(lines) <= {RELOADING, NO_PAGE}, lines


def window_shows_background(x, wid):
    cx, cy, cw, ch = x.geometry(wid)
    points = [(cx + cw * i // 8, cy + ch * j // 8) for i in range(1, 8) for j in range(1, 8)]
    return all(p == BACKGROUND for p in x.pixels(points))


def three_kills(x, proc, out, gauge):
    wid = x.find_window(TITLE)
    document = live(gauge)
    killed, times = [], []
    while True:
        kill_page_process(proc, killed)
        times.append(time.monotonic())
        # Either the page comes back or, after the third end within a minute, it does not.
        deadline = time.monotonic() + 60
        while not any(GIVING_UP.search(l) for l in errors(out)):
            try:
                state = gauge.probe(timeout=2)
                if state.get("document") != document:
                    document = state["document"]
                    break
            except AssertionError:
                assert time.monotonic() < deadline, "neither the page nor the last line came"
        else:
            break
        # A machine slow enough to spread three kills over a minute kills again.
        assert len(times) < 3 or times[-1] - times[-3] > 50, times
    assert len(times) >= 3 and times[-1] - times[-3] < 70, times
    # No page process any more, nor one started again, and no frame left of the gauge.
    wait_for(lambda: web_processes(proc.pid) == [], "the last web process to go")
    wait_for(lambda: window_shows_background(x, wid), "the background colour", 20)
    time.sleep(3)
    assert web_processes(proc.pid) == [] and window_shows_background(x, wid)
    assert x.geometry(wid)[2:] == (512, 512), x.geometry(wid)
    lines = errors(out)
    assert len([l for l in lines if GIVING_UP.search(l)]) == 1, lines
    assert proc.poll() is None
    x.run("wmctrl", "-F", "-c", TITLE)
    assert wait_exit(proc, 10) == 0


ELSEWHERE = "<!DOCTYPE html><title>Elsewhere</title><p>elsewhere</p>"


def navigation(x, proc, out, gauge):
    document = live(gauge)
    elsewhere = os.path.join(x.env["HOME"], "elsewhere.html")
    with open(elsewhere, "w") as f:
        f.write(ELSEWHERE)
    url = "file://" + elsewhere
    attempts = [
        "location.href = %r" % url,
        "window.open(%r)" % url,
        "window.open(%r, '_blank')" % "about:blank",
        # A link, clicked as a user would: a plain one and one for a new window.
        "var a = document.createElement('a'); a.href = %r; document.body.appendChild(a);"
        " a.click()" % url,
        "var b = document.createElement('a'); b.href = %r; b.target = '_blank';"
        " document.body.appendChild(b); b.click()" % url,
        "var f = document.createElement('form'); f.action = %r;"
        " document.body.appendChild(f); f.submit()" % url,
        "location.href = 'about:blank'",
    ]
    # Each refusal is judged once the page has shown a reading sent after the attempt.
    for number, script in enumerate(attempts):
        gauge.send("script %s; void 0" % script)
        reading = 50 + number
        gauge.send('emit [{"avg":%d}]' % reading)
        state = gauge.settles(shows(reading), "the reading %d on the same page" % reading)
        assert state["document"] == document, (script, state)
    assert x.run("xdotool", "search", "--name", "Elsewhere").split() == []
    windows = x.run("xdotool", "search", "--onlyvisible", "--pid", str(proc.pid)).split()
    assert windows == [x.find_window(TITLE)], windows
    assert errors(out) == [], errors(out)


def drop(x, proc, out, gauge, drag_source):
    """A link dragged from another window and dropped onto the page leaves it in place."""
    document = live(gauge)
    elsewhere = os.path.join(x.env["HOME"], "elsewhere.html")
    with open(elsewhere, "w") as f:
        f.write(ELSEWHERE)
    with running(x, [drag_source, "file://" + elsewhere]) as (_, source):
        sx, sy, sw, sh = x.geometry(x.find_window("Tarnwick drag source"))
        cx, cy, cw, ch = x.geometry(x.find_window(TITLE))
        start, end = (sx + sw // 2, sy + sh // 2), (cx + cw // 2, cy + ch // 2)
        x.run("xdotool", "mousemove", str(start[0]), str(start[1]))
        x.run("xdotool", "mousedown", "1")
        for step in range(1, 21):
            x.run("xdotool", "mousemove", str(start[0] + (end[0] - start[0]) * step // 20),
                  str(start[1] + (end[1] - start[1]) * step // 20))
            time.sleep(0.05)
        # The drag has reached the page, which is where the drop would navigate from.
        gauge.settles(lambda s: s["drags"] >= 1, "the drag over the page")
        x.run("xdotool", "mouseup", "1")
        # The view has finished with the drop; a reading sent after it reaches the page.
        source.wait_for("DRAG ENDED")
        gauge.send('emit [{"avg":61}]')
        state = gauge.settles(shows(61), "the reading 61 on the same page")
        assert state["document"] == document, state
    assert errors(out) == [], errors(out)


def popup_menus(x):
    """Viewable windows that present themselves as popup menus."""
    menus = []
    tree = x.run("xwininfo", "-root", "-children")
    for wid in re.findall(r"^\s+(0x[0-9a-f]+)", tree, re.M):
        if "IsViewable" not in x.run("xwininfo", "-id", wid):
            continue
        if "_NET_WM_WINDOW_TYPE_POPUP_MENU" in x.run("xprop", "-id", wid,
                                                     "_NET_WM_WINDOW_TYPE"):
            menus.append(wid)
    return menus


def right_click(x, gauge):
    """Right-clicks the page, once it has the page's recorder to see the click."""
    live(gauge)
    wid = x.find_window(TITLE)
    cx, cy, cw, ch = x.geometry(wid)
    x.run("xdotool", "mousemove", str(cx + cw // 2), str(cy + ch - 20))
    x.run("xdotool", "click", "3")
    # The right-click has reached the page, which is where WebKit would open its menu.
    gauge.settles(lambda s: s["menus"] == 1, "the right-click on the page")


def no_menu_in_release(x, proc, out, gauge):
    right_click(x, gauge)
    # The view had the click before this reading; a menu would have been shown first.
    gauge.send('emit [{"avg":12}]')
    gauge.settles(shows(12), "the reading 12")
    assert popup_menus(x) == [], popup_menus(x)


def menu_in_development(x, proc, out, gauge):
    right_click(x, gauge)
    wait_for(lambda: popup_menus(x), "WebKit's menu")


CASES = {f.__name__: f for f in (reload, one_kill, three_kills, navigation, drop,
                                 no_menu_in_release, menu_in_development)}


def main():
    case, binary, drag_source = sys.argv[1], sys.argv[2], sys.argv[3]
    with XSession() as x:
        argv = [binary] + (["release"] if case == "no_menu_in_release" else [])
        with running(x, argv, stdin=True) as (proc, out):
            x.find_window(TITLE, timeout=90)  # a loaded machine is slow to show it
            args = (drag_source,) if case == "drop" else ()
            CASES[case](x, proc, out, Gauge(proc, out), *args)
    print("ok", case)


if __name__ == "__main__":
    main()
