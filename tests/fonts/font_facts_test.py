#!/usr/bin/python3
"""Facts of the four committed Roboto files, checked with Debian's fontTools, woff2 and eot2ttf.

    font_facts_test.py ASSETS_DIR
"""

import io
import pathlib
import struct
import subprocess
import sys
import tempfile
import unittest

from fontTools.ttLib import TTFont

ASSETS = pathlib.Path(sys.argv.pop(1)) if len(sys.argv) > 1 else None
NAME = "Roboto-Regular"

TABLES = {"GDEF", "GPOS", "GSUB", "OS/2", "cmap", "cvt ", "fpgm", "gasp", "glyf", "hdmx", "head",
          "hhea", "hmtx", "loca", "maxp", "name", "post", "prep"}
CHARACTERS = ({0x00, 0x0D} | set(range(0x20, 0x7F)) | set(range(0xA0, 0x100))
              | {0x131, 0x152, 0x153, 0x2C6, 0x2DA, 0x2DC, 0x2013, 0x2014, 0x2018, 0x2019, 0x201A,
                 0x201C, 0x201D, 0x201E, 0x2022, 0x2026, 0x2039, 0x203A, 0x2044, 0x2074, 0x20AC,
                 0x2212})
NAMES = {1: "Roboto", 2: "Regular", 4: "Roboto", 5: "Version 2.137; 2017", 6: "Roboto-Regular"}
WOFF_PLAIN = {"cvt ", "gasp", "head", "maxp"}
EOT_HEADER_SIZE = 196


def data(suffix):
    return (ASSETS / f"{NAME}{suffix}").read_bytes()


def font(suffix=".ttf"):
    return TTFont(io.BytesIO(data(suffix)))


def raw_tables(path_or_bytes):
    reader = TTFont(io.BytesIO(path_or_bytes) if isinstance(path_or_bytes, bytes) else path_or_bytes).reader
    return {tag: reader[tag] for tag in reader.keys()}


def glyph_bytes(tables, count):
    head = tables["head"]
    long_offsets = struct.unpack(">h", head[50:52])[0] != 0
    loca = tables["loca"]
    if long_offsets:
        offsets = struct.unpack(f">{count + 1}I", loca[:4 * (count + 1)])
    else:
        offsets = [2 * o for o in struct.unpack(f">{count + 1}H", loca[:2 * (count + 1)])]
    return [tables["glyf"][offsets[i]:offsets[i + 1]] for i in range(count)]


def composite_instruction_count_offset(glyph):
    """Offset of the instruction count of an instructed composite glyph, or None."""
    if len(glyph) < 10 or struct.unpack(">h", glyph[:2])[0] != -1:
        return None
    pos, instructed = 10, False
    while True:
        flags = struct.unpack(">H", glyph[pos:pos + 2])[0]
        pos += 4 + (4 if flags & 0x1 else 2)
        pos += 2 if flags & 0x8 else 4 if flags & 0x40 else 8 if flags & 0x80 else 0
        instructed |= bool(flags & 0x100)
        if not flags & 0x20:
            return pos if instructed else None


class TrueTypeFile(unittest.TestCase):
    def test_face_tables_and_glyphs(self):
        ttf = font()
        self.assertEqual(len(data(".ttf")), 35408)
        self.assertEqual(set(ttf.reader.keys()), TABLES)
        self.assertEqual(ttf["maxp"].numGlyphs, 238)
        self.assertEqual(ttf["head"].unitsPerEm, 2048)
        self.assertAlmostEqual(ttf["head"].fontRevision, 2.137, places=3)
        self.assertEqual(ttf["OS/2"].usWeightClass, 400)
        self.assertEqual(ttf["OS/2"].usWidthClass, 5)
        self.assertEqual(ttf["OS/2"].fsType, 0)  # installable embedding
        programs = [g.program for g in (ttf["glyf"][n] for n in ttf.getGlyphOrder()) if hasattr(g, "program")]
        self.assertTrue(any(len(p.getBytecode()) for p in programs), "outlines are hinted")

    def test_names(self):
        name = font()["name"]
        for name_id, text in NAMES.items():
            self.assertEqual(name.getName(name_id, 3, 1, 0x409).toUnicode(), text, name_id)

    def test_every_cmap_subtable_maps_exactly_the_character_set(self):
        cmap = font()["cmap"]
        self.assertEqual(len(CHARACTERS), 215)
        kinds = {(t.platformID, t.platEncID, t.format) for t in cmap.tables}
        self.assertEqual(kinds, {(0, 3, 4), (3, 1, 4), (3, 10, 12)})
        for table in cmap.tables:
            self.assertEqual(set(table.cmap), CHARACTERS, (table.platformID, table.platEncID))


class WoffFiles(unittest.TestCase):
    def test_woff_holds_the_tables_with_four_stored_plain(self):
        woff = data(".woff")
        self.assertEqual(len(woff), 19824)
        self.assertEqual(woff[:4], b"wOFF")
        count = struct.unpack(">H", woff[12:14])[0]
        plain = set()
        tags = set()
        for i in range(count):
            tag, _, comp_length, orig_length, _ = struct.unpack(">4sIIII", woff[44 + 20 * i:64 + 20 * i])
            tags.add(tag.decode())
            if comp_length == orig_length:
                plain.add(tag.decode())
        self.assertEqual(tags, TABLES)
        self.assertEqual(plain, WOFF_PLAIN)
        woff_font = font(".woff")
        self.assertEqual({t: woff_font.reader[t] for t in TABLES}, raw_tables(data(".ttf")))

    def test_woff2_decodes_to_the_same_face_with_glyf_rebuilt(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = pathlib.Path(tmp) / f"{NAME}.woff2"
            path.write_bytes(data(".woff2"))
            subprocess.run(["woff2_decompress", str(path)], check=True, stdout=subprocess.DEVNULL)
            decoded = (pathlib.Path(tmp) / f"{NAME}.ttf").read_bytes()
        self.assertEqual(len(decoded), 35656)
        original, rebuilt = raw_tables(data(".ttf")), raw_tables(decoded)
        self.assertEqual(set(rebuilt), TABLES)
        for tag in TABLES - {"glyf", "loca", "head"}:
            self.assertEqual(rebuilt[tag], original[tag], tag)
        a, b = font(), TTFont(io.BytesIO(decoded))
        for name in a.getGlyphOrder():
            ga, gb = a["glyf"][name], b["glyf"][name]
            self.assertEqual(ga.getCoordinates(a["glyf"])[0], gb.getCoordinates(b["glyf"])[0], name)


class EotFile(unittest.TestCase):
    def test_header_fields(self):
        eot = data(".eot")
        (eot_size, font_data_size, version, flags) = struct.unpack("<IIII", eot[:16])
        self.assertEqual(eot_size, len(eot))
        self.assertEqual(font_data_size, len(eot) - EOT_HEADER_SIZE)
        self.assertEqual(version, 0x00020002)
        self.assertEqual(flags, 0x4)  # MicroType Express compressed
        ttf = font()
        self.assertEqual(eot[16:26], bytes(vars(ttf["OS/2"].panose).values()))
        charset, italic, weight, fs_type, magic = struct.unpack("<BBIHH", eot[26:36])
        self.assertEqual((charset, italic, weight, fs_type, magic), (1, 0, 400, 0, 0x504C))
        os2 = ttf["OS/2"]
        ranges = struct.unpack("<6I", eot[36:60])
        self.assertEqual(ranges, (os2.ulUnicodeRange1, os2.ulUnicodeRange2, os2.ulUnicodeRange3,
                                  os2.ulUnicodeRange4, os2.ulCodePageRange1, os2.ulCodePageRange2))
        self.assertEqual(struct.unpack("<I", eot[60:64])[0], ttf["head"].checkSumAdjustment)
        self.assertEqual(eot[64:82], bytes(18))
        pos, names = 82, []
        for _ in range(5):
            size = struct.unpack("<H", eot[pos:pos + 2])[0]
            names.append(eot[pos + 2:pos + 2 + size].decode("utf-16-le"))
            pos += 2 + size + 2
        self.assertEqual(names, ["Roboto", "Regular", "Version 2.137; 2017", "Roboto", ""])
        tail = struct.unpack("<IIHHII", eot[pos - 2:pos + 18])
        # root string checksum, EUDC code page, padding, signature size, EUDC flags, EUDC size
        self.assertEqual(tail, (0x50475342, 0, 0, 0, 0, 0))
        self.assertEqual(pos + 18, EOT_HEADER_SIZE)

    def test_mtx_data_decodes_with_eot2ttf_to_the_original_tables(self):
        """eot2ttf of Debian 12 drops the instruction count of instructed composite glyphs and
        writes 'hdmx' empty (our own decoder checks that table). It packs the point flags of
        simple glyphs its own way (a zero first y step as a short zero, no repeat for three
        equal flags), so those are compared point by point; everything else byte for byte."""
        with tempfile.TemporaryDirectory() as tmp:
            source, target = pathlib.Path(tmp) / "in.eot", pathlib.Path(tmp) / "out.ttf"
            source.write_bytes(data(".eot"))
            subprocess.run(["eot2ttf", str(source), str(target)], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            decoded = target.read_bytes()
        original, back = raw_tables(data(".ttf")), raw_tables(decoded)
        self.assertEqual(set(back), TABLES)
        for tag in TABLES - {"glyf", "loca", "hdmx", "head"}:
            self.assertEqual(back[tag], original[tag], tag)
        self.assertEqual(back["head"][:8] + back["head"][12:], original["head"][:8] + original["head"][12:])
        self.assertEqual(back["hdmx"], b"")

        a, b = font(), TTFont(io.BytesIO(decoded))
        count = a["maxp"].numGlyphs
        plain, rebuilt = glyph_bytes(original, count), glyph_bytes(back, count)
        instructed_composites = 0
        for index, name in enumerate(a.getGlyphOrder()):
            want, got = plain[index], rebuilt[index]
            count_at = composite_instruction_count_offset(want)
            if count_at is not None:
                instructed_composites += 1
                want = want[:count_at] + want[count_at + 2:]
            ga, gb = a["glyf"][name], b["glyf"][name]
            if ga.numberOfContours > 0:
                self.assertEqual(list(gb.coordinates), list(ga.coordinates), name)
                self.assertEqual(list(gb.flags), list(ga.flags), name)
                self.assertEqual(gb.endPtsOfContours, ga.endPtsOfContours, name)
                self.assertEqual(gb.program.getBytecode(), ga.program.getBytecode(), name)
                self.assertEqual((gb.xMin, gb.yMin, gb.xMax, gb.yMax), (ga.xMin, ga.yMin, ga.xMax, ga.yMax))
                self.assertLessEqual(abs(len(got.rstrip(b"\0")) - len(want.rstrip(b"\0"))), 3, name)
            else:
                self.assertEqual(got.rstrip(b"\0"), want.rstrip(b"\0"), name)
        self.assertEqual(instructed_composites, 64)


if __name__ == "__main__":
    if ASSETS is None:
        sys.exit("usage: font_facts_test.py ASSETS_DIR")
    unittest.main()
