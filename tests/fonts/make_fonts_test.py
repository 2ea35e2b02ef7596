#!/usr/bin/python3
"""Re-runs the font script from the npm source and checks that the four files it makes are,
byte for byte, the committed ones.

    make_fonts_test.py MAKE_EOT ASSETS_DIR [SOURCE_TTF]

Exits 77 (skipped) when the npm source is not installed (npm ci in frontend/ brings it).
"""

import pathlib
import subprocess
import sys
import tempfile

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "tools/fonts/make_fonts.py"
DEFAULT_SOURCE = (pathlib.Path(__file__).resolve().parents[2]
                  / "frontend/node_modules/roboto-fontface/fonts/roboto/Roboto-Regular.ttf")
FILES = ["Roboto-Regular.ttf", "Roboto-Regular.woff", "Roboto-Regular.woff2", "Roboto-Regular.eot"]


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    make_eot, assets = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    source = pathlib.Path(sys.argv[3]) if len(sys.argv) == 4 else DEFAULT_SOURCE
    if not source.is_file():
        print(f"skipped: {source} is not installed (run npm ci in frontend/)")
        return 77
    with tempfile.TemporaryDirectory(prefix="tarnwick-fonts-test-") as tmp:
        out = pathlib.Path(tmp)
        result = subprocess.run(["/usr/bin/python3", str(SCRIPT), "--make-eot", str(make_eot),
                                 "--source", str(source), "--out", str(out)], check=False)
        if result.returncode != 0:
            print(f"font script failed with {result.returncode}")
            return 1
        changed = [name for name in FILES if (out / name).read_bytes() != (assets / name).read_bytes()]
    if changed:
        print(f"the script makes other bytes than committed for: {', '.join(changed)}")
        return 1
    print("all four files match the committed ones")
    return 0


if __name__ == "__main__":
    sys.exit(main())
