"""The shell with a small test page under Xvfb: python3 page_test.py <case> <page_probe>.

Takes its helpers from tests/support (on PYTHONPATH)."""

import json
import os
import sys
import time

from output import running
from xsession import XSession, wait_exit, wait_for

TITLE = "Tarnwick probe"


def events_in_order(x, proc, out):
    expected = [json.dumps(a, separators=(",", ":"), ensure_ascii=False)
                for a in json.loads(out.wait_for("EXPECT "))]
    got = json.loads(out.wait_for("REPORT ", timeout=60))
    # The reading emitted in the start hook, before the page subscribed, never arrives.
    assert '[{"avg":-1}]' not in got, got[:3]
    assert got == expected, (len(got), len(expected), [g for g, e in zip(got, expected) if g != e][:3])
    # Events keep coming without end; closing the window still ends the process at once.
    x.find_window(TITLE)
    x.run("wmctrl", "-F", "-c", TITLE)
    code = wait_exit(proc, 30)
    assert code == 0, code


def calls(x, proc, out):
    report = json.loads(out.wait_for("REPORT ", timeout=60))
    usage = report["usage"]
    assert set(usage["value"]) == {"avg"} and 0 <= usage["value"]["avg"] <= 100, usage
    # Measured afresh over one second; the upper bound only ends a hung call.
    assert 900 <= usage["ms"] < 10000, usage
    slow = report["slow"]
    assert slow["values"] == [7, 7], slow
    # Side by side: one after the other, the two one-second calls take two seconds at least.
    assert 900 <= slow["ms"] < 2000, slow
    print("GetCPUUsage answered in %d ms, two slow calls in %d ms" % (usage["ms"], slow["ms"]))
    assert report["withArgs"] == "rejected: sys.Stats.GetCPUUsage: takes 0 argument(s)", report
    assert report["startupEntry"] == "undefined", report
    assert report["raw1000001"] == {
        "error": 'no method named "sys.Stats.Startup" is bound', "result": None}, report
    assert report["raw1000002"] == {"error": "page message is not JSON", "result": None}, report
    assert report["raw1000003"] == {
        "error": 'no method named "sys.Stats.Nope" is bound', "result": None}, report
    assert proc.poll() is None  # bad page input did not end the process
    proc.terminate()
    assert wait_exit(proc, 30) == 0


def start_up_fails(proc, out, message):
    """Start-up ends with one error line of the logger "App", no hook, exit code 0."""
    # The deadlines only end a start-up that never ends.
    out.wait_end(60)
    code = wait_exit(proc, 30)
    assert code == 0, code
    lines = out.seen
    errors = [l for l in lines if " level=error " in l]
    assert len(errors) == 1 and errors[0].endswith(' msg="[App] %s"' % message), lines
    assert not any(l.startswith("HOOK") for l in lines), lines


def bad_colour(x, proc, out):
    start_up_fails(proc, out, "Parsing of color failed, Bad Color")


def hook_error(x, proc, out):
    start_up_fails(proc, out, "probe refuses to start")


OPENER = """#!/bin/sh
printf '%s\\n' "$1" >> "$(dirname "$0")/opened"
"""

# A URL with shell syntax in it: it must reach the handler as one untouched argument.
URL = "https://example.org/a?b=1&c=$(touch${IFS}pwned)`touch${IFS}pwned`;touch${IFS}pwned"


def install_opener(home):
    """Makes a recording script the desktop's default handler for web URLs and text."""
    opener = os.path.join(home, "opener.sh")
    with open(opener, "w") as f:
        f.write(OPENER)
    os.chmod(opener, 0o755)
    apps = os.path.join(home, ".local", "share", "applications")
    os.makedirs(apps)
    types = ["x-scheme-handler/http", "x-scheme-handler/https", "text/plain"]
    with open(os.path.join(apps, "probe-opener.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Probe opener\nExec=%s %%u\n"
                "MimeType=%s;\n" % (opener, ";".join(types)))
    config = os.path.join(home, ".config")
    os.makedirs(config)
    with open(os.path.join(config, "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\n")
        for t in types:
            f.write("%s=probe-opener.desktop\n" % t)
    document = os.path.join(home, "note.txt")
    with open(document, "w") as f:
        f.write("a note\n")
    return document


def browser(x, proc, out):
    home = x.env["HOME"]
    assert out.wait_for("REPORT ") == "sent"
    opened_path = os.path.join(home, "opened")
    wait_for(lambda: os.path.exists(opened_path) and
             len(open(opened_path).read().splitlines()) >= 2, "both openings", 60)

    def refused():
        return [l for l in out.seen if "refused to open" in l]
    wait_for(lambda: len(refused()) >= 7, "seven refusals", 60)
    time.sleep(1)  # a refused target would have been opened by now
    opened = open(opened_path).read().splitlines()
    # GIO hands a local file to the handler as its path.
    assert sorted(opened) == sorted([URL, os.path.join(home, "note.txt")]), opened
    assert not any("pwned" in name for name in os.listdir(home)), os.listdir(home)
    proc.terminate()
    assert wait_exit(proc, 30) == 0
    out.wait_end()
    assert len(refused()) == 7, out.seen


def no_thread(x, proc, out):
    start_up_fails(proc, out, "unable to start the sampling task: Resource temporarily unavailable")


def no_page_script(x, proc, out):
    """The bare host page comes up under the given style sheet, and nothing fails."""
    wid = x.find_window(TITLE)
    cx, cy, cw, ch = x.geometry(wid)
    centre = ((cx + cw // 2, cy + ch // 2),)
    wait_for(lambda: x.pixels(centre) == [(0x3c, 0x8d, 0x2f)], "the style sheet's colour")
    assert proc.poll() is None
    proc.terminate()
    assert wait_exit(proc, 30) == 0
    out.wait_end()
    assert not any(" level=error " in l for l in out.seen), out.seen


DEFAULT_SHEET = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform",
                             "shell", "page", "default.css")


def no_style_sheet(x, proc, out):
    """The shell's default style sheet, and no other, stands in for the page's."""
    report = json.loads(out.wait_for("REPORT "))
    with open(DEFAULT_SHEET) as f:
        default = f.read()
    assert report == {"margin": "0px", "overflow": "hidden", "sheets": [default]}, report
    proc.terminate()
    assert wait_exit(proc, 30) == 0


CASES = {f.__name__: f for f in (events_in_order, calls, bad_colour, hook_error, browser,
                                 no_thread, no_page_script, no_style_sheet)}


def main():
    case, binary = sys.argv[1], sys.argv[2]
    mode = {"events_in_order": "events", "calls": "calls", "bad_colour": "badcolour",
            "hook_error": "hookerror", "browser": "browser", "no_thread": "nothread",
            "no_page_script": "noscript", "no_style_sheet": "nostyle"}[case]
    with XSession() as x:
        argv = [binary, mode]
        if case == "browser":
            argv += [install_opener(x.env["HOME"]), URL]
        with running(x, argv) as (proc, out):
            CASES[case](x, proc, out)
    print("ok", case)


if __name__ == "__main__":
    main()
