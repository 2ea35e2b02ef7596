#!/usr/bin/python3
"""Makes the page's four Roboto files (TrueType, WOFF, WOFF2, EOT) from the npm source font.

The outputs are committed, so the page build needs none of the tools used here: Debian's
python3-fonttools, sfnt2woff-zopfli and woff2, and our own make_eot.

    make_fonts.py --make-eot BUILD/tools/fonts/make_eot [--source TTF] [--out DIR]
"""

import argparse
import hashlib
import pathlib
import shutil
import subprocess
import sys
import tempfile

REPO = pathlib.Path(__file__).resolve().parents[2]
DEFAULT_SOURCE = REPO / "frontend/node_modules/roboto-fontface/fonts/roboto/Roboto-Regular.ttf"
DEFAULT_OUT = REPO / "frontend/src/assets/fonts"

# roboto-fontface 0.9.0, fonts/roboto/Roboto-Regular.ttf ("Version 2.137; 2017", hinted).
SOURCE_SHA256 = "79e851404657dac2106b3d22ad256d47824a9a5765458edb72c9102a45816d95"

UNICODES = ",".join([
    "U+0000", "U+000D", "U+0020-007E", "U+00A0-00FF", "U+0131", "U+0152-0153", "U+02C6",
    "U+02DA", "U+02DC", "U+2013-2014", "U+2018-201A", "U+201C-201E", "U+2022", "U+2026",
    "U+2039-203A", "U+2044", "U+2074", "U+20AC", "U+2212",
])
NAME = "Roboto-Regular"
PYTHON = "/usr/bin/python3"
WOFF_ITERATIONS = "28"


class FontScriptError(Exception):
    pass


def run(argv, cwd=None):
    result = subprocess.run(argv, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    if result.returncode != 0:
        raise FontScriptError(f"{argv[0]} failed ({result.returncode}): {result.stderr.decode(errors='replace').strip()}")


def check_source(source):
    if not source.is_file():
        raise FontScriptError(f"{source}: no such file (run npm ci in frontend/ first)")
    digest = hashlib.sha256(source.read_bytes()).hexdigest()
    if digest != SOURCE_SHA256:
        raise FontScriptError(f"{source}: not the Roboto-Regular.ttf of roboto-fontface 0.9.0 (sha256 {digest})")


def make_ttf(source, work):
    subset = work / "subset.ttf"
    run([PYTHON, "-m", "fontTools.subset", str(source), f"--unicodes={UNICODES}", "--gids=2",
         "--notdef-outline", "--name-IDs=0,1,2,3,4,5,6,14", f"--output-file={subset}"])
    from fontTools.ttLib import TTFont
    from fontTools.ttLib.tables._c_m_a_p import CmapSubtable

    font = TTFont(str(subset), recalcBBoxes=False, recalcTimestamp=False)
    cmap = font["cmap"]
    # --gids=2 keeps glyph 2, which the source maps from U+0002; the face has no such character.
    for table in cmap.tables:
        table.cmap.pop(0x0002, None)
    windows_bmp = cmap.getcmap(3, 1)
    if windows_bmp is None:
        raise FontScriptError("subset font has no (3,1) cmap")
    full = CmapSubtable.newSubtable(12)
    full.platformID, full.platEncID, full.language = 3, 10, 0
    full.cmap = dict(windows_bmp.cmap)
    cmap.tables = [t for t in cmap.tables if (t.platformID, t.platEncID) != (3, 10)] + [full]
    cmap.tables.sort(key=lambda t: (t.platformID, t.platEncID, t.language))
    ttf = work / f"{NAME}.ttf"
    font.save(str(ttf))
    return ttf


def make_all(source, make_eot, out):
    check_source(source)
    if not make_eot.is_file():
        raise FontScriptError(f"{make_eot}: no such program (build the make_eot target)")
    with tempfile.TemporaryDirectory(prefix="tarnwick-fonts-") as tmp:
        work = pathlib.Path(tmp)
        ttf = make_ttf(source, work)
        run(["sfnt2woff-zopfli", "-n", WOFF_ITERATIONS, ttf.name], cwd=work)
        run(["woff2_compress", ttf.name], cwd=work)
        run([str(make_eot), str(ttf), str(work / f"{NAME}.eot")])
        out.mkdir(parents=True, exist_ok=True)
        for suffix in (".ttf", ".woff", ".woff2", ".eot"):
            made = work / f"{NAME}{suffix}"
            if not made.is_file():
                raise FontScriptError(f"{made.name} was not made")
            shutil.copyfile(made, out / made.name)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--make-eot", required=True, type=pathlib.Path, help="the built make_eot program")
    parser.add_argument("--source", type=pathlib.Path, default=DEFAULT_SOURCE, help="roboto-fontface's Roboto-Regular.ttf")
    parser.add_argument("--out", type=pathlib.Path, default=DEFAULT_OUT, help="folder for the four files")
    args = parser.parse_args()
    try:
        make_all(args.source.resolve(), args.make_eot.resolve(), args.out)
    except FontScriptError as error:
        print(f"make_fonts: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
