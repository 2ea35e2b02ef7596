"""An X server of the test's own with a window manager, and the program under test in it.

Run as a program, it starts COMMAND in a session of its own and ends the session after it:
    python3 xsession.py COMMAND [ARG...]
"""

import os
import re
import select
import signal
import subprocess
import sys
import tempfile
import time

SCREEN = (1280, 1024)


class XSession:
    """Xvfb on a display number it picks itself (-displayfd), plus openbox."""

    def __init__(self):
        self.procs = []
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
             "%dx%dx24" % SCREEN, "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        self.procs.append(self.xvfb)
        number = b""
        deadline = time.monotonic() + 60
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_fd], [], [], max(0, deadline - time.monotonic()))
            chunk = os.read(read_fd, 16) if ready else b""
            if not chunk:
                self.close()
                raise RuntimeError("Xvfb did not report a display")
            number += chunk
        os.close(read_fd)
        self.home = tempfile.TemporaryDirectory(prefix="tarnwick-window-test-")
        self.env = dict(os.environ)
        self.env.update({
            "DISPLAY": ":" + number.decode().strip(),
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent",
            "HOME": self.home.name,
            "XDG_RUNTIME_DIR": self.home.name,
        })
        self.env.pop("WAYLAND_DISPLAY", None)
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(wm)
        try:
            wait_for(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.run("xprop", "-root"),
                     "the window manager", 60)
        except AssertionError:
            self.close()
            raise

    def run(self, *argv):
        result = subprocess.run(argv, env=self.env, capture_output=True, text=True)
        return result.stdout

    def start(self, argv, stdin=False):
        proc = subprocess.Popen(argv, env=self.env, stdout=subprocess.PIPE,
                                stdin=subprocess.PIPE if stdin else None,
                                stderr=subprocess.PIPE, text=True, bufsize=1)
        self.procs.append(proc)
        return proc

    def find_window(self, title, timeout=60):
        """The id of the viewable top-level client window titled exactly title."""
        found = []

        def viewable():
            ids = self.run("xdotool", "search", "--onlyvisible", "--name",
                           "^%s$" % re.escape(title)).split()
            for wid in ids:
                if "IsViewable" in self.run("xwininfo", "-id", wid):
                    found.append(wid)
                    return True
            return False

        wait_for(viewable, "the window %r" % title, timeout)
        return found[0]

    def geometry(self, wid):
        info = self.run("xwininfo", "-id", wid)
        fields = dict(re.findall(r"^\s*([A-Za-z -]+):\s+(-?\d+)\s*$", info, re.M))
        return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                int(fields["Width"]), int(fields["Height"]))

    def pixels(self, points):
        """The screen's colours at the points, each as (r, g, b), from one screenshot."""
        with tempfile.NamedTemporaryFile(suffix=".ppm") as shot:
            subprocess.run(["import", "-window", "root", "-depth", "8", shot.name],
                           env=self.env, check=True)
            data = shot.read()
        # Binary PPM: "P6 <width> <height> <max>", one whitespace byte, 3 bytes a pixel.
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        width = int(header.group(1))
        pixels = data[header.end():]
        return [tuple(pixels[3 * (y * width + px):3 * (y * width + px) + 3]) for px, y in points]

    def close(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.kill()
            proc.wait()
        if hasattr(self, "home"):
            self.home.cleanup()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def wait_for(condition, what, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


def wait_exit(proc, timeout):
    """The exit code, or None when the process is still running after timeout."""
    try:
        return proc.wait(timeout)
    except subprocess.TimeoutExpired:
        return None


def interrupt(proc):
    proc.send_signal(signal.SIGINT)


def main(argv):
    if not argv:
        sys.exit(__doc__)
    with XSession() as x:
        return subprocess.call(argv, env=x.env)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
