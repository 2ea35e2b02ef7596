"""The real program's window under Xvfb: python3 program_test.py <case> <tarnwick binary>.

Takes its helpers from tests/support (on PYTHONPATH)."""

import sys
import time

from output import Output
from xsession import SCREEN, XSession, interrupt, wait_exit, wait_for

TITLE = "Tarnwick"


def frame_extents(x, wid):
    """(left, right, top, bottom), or None while the window manager has not set them."""
    text = x.run("xprop", "-id", wid, "_NET_FRAME_EXTENTS")
    if "=" not in text:
        return None
    left, right, top, bottom = (int(v) for v in text.split("=")[1].split(","))
    return left, right, top, bottom


def size_and_hints(x, wid, proc):
    assert x.geometry(wid)[2:] == (512, 512), x.geometry(wid)
    hints = x.run("xprop", "-id", wid, "WM_NORMAL_HINTS")
    assert "program specified minimum size: 512 by 512" in hints, hints
    assert "program specified maximum size: 512 by 512" in hints, hints
    actions = x.run("xprop", "-id", wid, "_NET_WM_ALLOWED_ACTIONS")
    assert "_NET_WM_ACTION_CLOSE" in actions, actions
    assert "_NET_WM_ACTION_MINIMIZE" in actions, actions
    for absent in ("_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                   "_NET_WM_ACTION_MAXIMIZE_VERT"):
        assert absent not in actions, actions


def centred(x, wid, proc):
    # The window manager tells the frame's size only after the window is shown, so the
    # framed window may be placed centred a moment later; on a loaded machine, later.
    last = []

    def placed():
        cx, cy, cw, ch = x.geometry(wid)
        extents = frame_extents(x, wid)
        if extents is None:
            return False
        left, right, top, bottom = extents
        outer = (cx - left, cy - top)
        expected = (SCREEN[0] // 2 - (cw + left + right) // 2,
                    SCREEN[1] // 2 - (ch + top + bottom) // 2)
        last[:] = [outer, expected, extents]
        return outer == expected
    try:
        wait_for(placed, "the framed window centred")
    except AssertionError:
        raise AssertionError("framed window at %s, centred is %s, frame %s" % tuple(last))


def title(x, wid, proc):
    assert x.run("xprop", "-id", wid, "_NET_WM_NAME").strip() == '_NET_WM_NAME(UTF8_STRING) = "Tarnwick"'
    assert x.run("xprop", "-id", wid, "WM_NAME").split("=", 1)[1].strip() == '"Tarnwick"'


def background(x, wid, proc):
    def corners():  # where the window is now: it may still be moved into place
        cx, cy, cw, ch = x.geometry(wid)
        return ((cx + 1, cy + 1), (cx + cw - 2, cy + 1), (cx + 1, cy + ch - 2),
                (cx + cw - 2, cy + ch - 2), (cx + cw // 2, cy + 2))
    # From the first frames on, the web view's default white never shows.
    deadline = time.monotonic() + 2
    while time.monotonic() < deadline:
        seen = x.pixels(corners())
        assert (255, 255, 255) not in seen, seen
    # The page paints when it has loaded, however long that takes here.
    wait_for(lambda: x.pixels(corners()[:4]) == [(19, 19, 19)] * 4, "the page's background")


def close_exits_zero(x, wid, proc):
    time.sleep(3)  # the sampling task has emitted readings
    x.run("wmctrl", "-F", "-c", TITLE)
    code = wait_exit(proc, 30)
    assert code == 0, code


def interrupt_exits_zero(x, wid, proc):
    time.sleep(2)
    interrupt(proc)
    code = wait_exit(proc, 30)
    assert code == 0, code


CASES = {f.__name__: f for f in (size_and_hints, centred, title, background, close_exits_zero,
                                 interrupt_exits_zero)}


def main():
    case, binary = sys.argv[1], sys.argv[2]
    with XSession() as x:
        proc = x.start([binary])
        out = Output(proc)  # drained as it comes, so the program never blocks on a pipe
        try:
            wid = x.find_window(TITLE)
            CASES[case](x, wid, proc)
        finally:
            if proc.poll() is None:
                proc.kill()
            proc.wait()
            out.wait_end()
            sys.stdout.write("".join(line + "\n" for line in out.seen[-50:]))
            sys.stderr.write(out.stderr_tail())
    print("ok", case)


if __name__ == "__main__":
    main()
