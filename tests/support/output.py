"""A child process's output, line by line, read as it comes on threads of its own.

A wait takes the first line it matches and leaves every other line for later waits, so
lines from concurrent sources can be awaited one by one or as a set, in any order.
"""

import collections
import contextlib
import sys
import threading
import time

# One line of standard output: the text after the awaited prefix, the monotonic time it
# was read and how many counted lines had been read by then.
Line = collections.namedtuple("Line", "text at counted")


class Output:
    def __init__(self, proc, count=None):
        """Reads proc's standard output, and its standard error when that is a pipe too
        (drained as it comes, so that a chatty helper can never block the process).
        Lines that match the regular expression count are only counted, not kept."""
        self._count = count
        self._changed = threading.Condition()
        self._pending = []  # Line(whole text, at, counted), not taken yet
        self._ended = False
        self.seen = []  # every kept line, in the order read
        self.counted = 0
        self._stderr = []
        threading.Thread(target=self._read, args=(proc.stdout,), daemon=True).start()
        self._stderr_reader = None
        if proc.stderr is not None:
            self._stderr_reader = threading.Thread(target=self._stderr.extend,
                                                   args=(proc.stderr,), daemon=True)
            self._stderr_reader.start()

    def _read(self, stream):
        for raw in stream:
            text = raw.rstrip("\n")
            with self._changed:
                if self._count is not None and self._count.search(text):
                    self.counted += 1
                    continue
                line = Line(text, time.monotonic(), self.counted)
                self._pending.append(line)
                self.seen.append(text)
                self._changed.notify_all()
        with self._changed:
            self._ended = True
            self._changed.notify_all()

    def take(self, prefix, timeout=30):
        """The first line not yet taken that starts with prefix, as a Line of its rest."""
        return self.take_all([prefix], timeout)[prefix]

    def take_all(self, prefixes, timeout=30):
        """One line for each prefix, whichever arrives first: {prefix: Line}."""
        found = {}
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                for line in list(self._pending):
                    prefix = next((p for p in prefixes
                                   if p not in found and line.text.startswith(p)), None)
                    if prefix is not None:
                        found[prefix] = line._replace(text=line.text[len(prefix):])
                        self._pending.remove(line)
                if len(found) == len(prefixes):
                    return found
                left = deadline - time.monotonic()
                if self._ended or left <= 0:
                    missing = [p for p in prefixes if p not in found]
                    raise AssertionError("no line %s (%s); last lines seen:\n%s" % (
                        " or ".join(map(repr, missing)),
                        "the output ended" if self._ended else "waited %g s" % timeout,
                        "\n".join(self.seen[-20:])))
                self._changed.wait(left)

    def wait_for(self, prefix, timeout=30):
        """The rest of the first line not yet taken that starts with prefix."""
        return self.take(prefix, timeout).text

    def wait_end(self, timeout=30):
        """Waits until the output has ended; every line read is in seen."""
        deadline = time.monotonic() + timeout
        with self._changed:
            while not self._ended:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError("the output did not end within %g s; last lines:\n%s"
                                         % (timeout, "\n".join(self.seen[-20:])))
                self._changed.wait(left)

    def stderr_tail(self, lines=50):
        """The last lines of standard error, once the process has closed it."""
        if self._stderr_reader is not None:
            self._stderr_reader.join(10)
        return "".join(self._stderr[-lines:])

    def counted_now(self):
        with self._changed:
            return self.counted


@contextlib.contextmanager
def running(session, argv, stdin=False, count=None):
    """Starts argv in the X session and reads its output as (proc, Output); on leaving, a
    process still running is killed and reaped, and its standard error's tail is ours."""
    proc = session.start(argv, stdin=stdin)
    out = Output(proc, count=count)
    try:
        yield proc, out
    finally:
        if proc.poll() is None:
            proc.kill()
        proc.wait()
        sys.stderr.write(out.stderr_tail())
