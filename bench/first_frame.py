"""Waits for the gauge's first frame in a window and prints the milliseconds since a start.

python3 first_frame.py <window id> <start, ns of CLOCK_REALTIME>

The gauge's ring begins at the top centre and is drawn light on the dark page, so the
first frame that shows it has a light pixel in the column just right of the centre, in
the window's upper half. Reads the window's pixels with xwd.
"""

import struct
import subprocess
import sys
import time

TIMEOUT_S = 60


def column(wid):
    """The (r, g, b) pixels of the upper half of the column right of the window's centre."""
    data = subprocess.run(["xwd", "-id", wid, "-silent"], capture_output=True).stdout
    if len(data) < 100:
        return []
    fields = struct.unpack(">25I", data[:100])
    header_size, bits_per_pixel, bytes_per_line = fields[0], fields[11], fields[12]
    byte_order, width, height, ncolours = fields[7], fields[4], fields[5], fields[19]
    masks = fields[14:17]
    if bits_per_pixel != 32:
        raise SystemExit("first_frame: a %d-bit visual is not handled" % bits_per_pixel)
    pixels = header_size + 12 * ncolours
    order = "<I" if byte_order == 0 else ">I"
    x = width // 2 + 4
    out = []
    for y in range(height // 2):
        at = pixels + y * bytes_per_line + 4 * x
        if at + 4 > len(data):
            break
        (value,) = struct.unpack(order, data[at:at + 4])
        out.append(tuple((value & m) >> (m & -m).bit_length() - 1 for m in masks))
    return out


def main():
    wid, start_ns = sys.argv[1], int(sys.argv[2])
    deadline = time.monotonic() + TIMEOUT_S
    while time.monotonic() < deadline:
        if any(min(p) > 120 for p in column(wid)):
            print((time.time_ns() - start_ns) // 1000000)
            return
        time.sleep(0.005)
    raise SystemExit("first_frame: no gauge within %d s" % TIMEOUT_S)


if __name__ == "__main__":
    main()
