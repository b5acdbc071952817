"""Checks the committed interface images against the layout the program reads.

    python3 tests/resources/check_art.py [REPO_ROOT]

Standard library only (the PNGs are decoded here with zlib). The layout and
palette come from tools/art/layout.py and tools/art/theme.py, the one table
the drawing scripts paint from.
"""

import math
import os
import struct
import sys
import unittest
import zlib

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "art"))

import layout  # noqa: E402
import theme  # noqa: E402

RES = os.path.join(ROOT, "resources")


class Png:
    """An 8-bit RGB or RGBA, non-interlaced PNG, addressed in texels with t
    counted from the bottom row, as the texture layer stores it."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        assert data[:8] == b"\x89PNG\r\n\x1a\n", path
        pos, idat, self.gamma = 8, b"", None
        while pos < len(data):
            n, kind = struct.unpack(">I4s", data[pos:pos + 8])
            body = data[pos + 8:pos + 8 + n]
            crc = struct.unpack(">I", data[pos + 8 + n:pos + 12 + n])[0]
            assert zlib.crc32(kind + body) == crc, f"{path}: bad CRC in {kind}"
            if kind == b"IHDR":
                self.w, self.h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
                assert depth == 8 and ctype in (2, 6) and interlace == 0, f"{path}: unsupported PNG form"
                self.bpp = 4 if ctype == 6 else 3
            elif kind == b"gAMA":
                self.gamma = struct.unpack(">I", body)[0]
            elif kind == b"IDAT":
                idat += body
            pos += 12 + n
        raw = zlib.decompress(idat)
        stride = self.w * self.bpp
        rows, prev = [], bytearray(stride)
        for y in range(self.h):
            ft = raw[y * (stride + 1)]
            line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
            b = self.bpp
            for i in range(stride):
                a = line[i - b] if i >= b else 0
                up = prev[i]
                c = prev[i - b] if i >= b else 0
                if ft == 1:
                    line[i] = (line[i] + a) & 255
                elif ft == 2:
                    line[i] = (line[i] + up) & 255
                elif ft == 3:
                    line[i] = (line[i] + ((a + up) >> 1)) & 255
                elif ft == 4:
                    p = a + up - c
                    pa, pb, pc = abs(p - a), abs(p - up), abs(p - c)
                    pred = a if pa <= pb and pa <= pc else (up if pb <= pc else c)
                    line[i] = (line[i] + pred) & 255
            rows.append(bytes(line))
            prev = line
        # bottom row first, four bytes a texel: the decoded buffer start-up reads
        self.buf = bytearray()
        for line in reversed(rows):
            if self.bpp == 4:
                self.buf += line
            else:
                for i in range(0, len(line), 3):
                    self.buf += line[i:i + 3] + b"\xff"

    def texel(self, s, t):
        o = 4 * (t * self.w + s)
        return tuple(self.buf[o:o + 4])

    def alpha_in(self, rect):
        l, b, r, t = layout.clip(rect, (self.w, self.h))
        return [self.buf[4 * (y * self.w + x) + 3] for y in range(b, t) for x in range(l, r)]


_cache = {}


def png(name):
    if name not in _cache:
        _cache[name] = Png(os.path.join(RES, name))
    return _cache[name]


GAMA_2_2 = 45455  # decoded bytes equal the file's under the reader's correction


def row_uniform(img, rect, x0, x1):
    """Every texel row of rect is constant over columns x0..x1-1 (cut-relative)."""
    l, b, r, t = layout.clip(rect, (img.w, img.h))
    for y in range(b, t):
        ref = img.texel(l + x0, y)
        if any(img.texel(l + x, y) != ref for x in range(x0, x1)):
            return False
    return True


def col_uniform(img, rect, y0, y1):
    l, b, r, t = rect
    for x in range(l, r):
        ref = img.texel(x, b + y0)
        if any(img.texel(x, b + y) != ref for y in range(y0, y1)):
            return False
    return True


class LayoutTable(unittest.TestCase):
    def test_table_is_consistent(self):
        layout.check_all()

    def test_overlapping_cuts_are_refused(self):
        cuts = layout.INTERFACE_CUTS + [layout.make_cut("stray", "element", 150, 180, 160, 190)]
        with self.assertRaisesRegex(ValueError, "overlap"):
            layout.check_layout(cuts, layout.INTERFACE_SIZE)
        with self.assertRaisesRegex(ValueError, "swatch"):
            layout.check_layout(layout.INTERFACE_CUTS, layout.INTERFACE_SIZE, [("swatch x", (140, 180))])

    def test_swatches_sit_where_startup_reads(self):
        # the first colour pixel: byte 318716 of a 512-wide bottom-up buffer
        self.assertEqual(layout.swatch_texel(318716), (319, 155))
        self.assertEqual(layout.swatch_texel(237100), (395, 115))
        self.assertEqual(layout.SWATCH_MIN_BYTES, 318719)


class InterfaceImage(unittest.TestCase):
    def setUp(self):
        self.img = png("interface.png")

    def test_size_form_and_gamma(self):
        self.assertEqual((self.img.w, self.img.h), layout.INTERFACE_SIZE)
        self.assertEqual(self.img.bpp, 4)
        self.assertEqual(self.img.gamma, GAMA_2_2)
        self.assertGreaterEqual(len(self.img.buf), layout.SWATCH_MIN_BYTES)

    def test_swatches_equal_the_palette(self):
        for entry, offset in layout.SWATCH_OFFSETS:
            with self.subTest(entry=entry):
                self.assertEqual(tuple(self.img.buf[offset:offset + 4]), theme.PALETTE[entry] + (255,))

    def test_no_cut_out_is_empty(self):
        for cut in layout.INTERFACE_CUTS:
            with self.subTest(cut=cut.name):
                self.assertGreater(max(self.img.alpha_in(cut.rect)), 0)

    def test_nothing_is_drawn_outside_the_cut_outs(self):
        covered = set()
        for cut in layout.INTERFACE_CUTS:
            l, b, r, t = layout.clip(cut.rect, layout.INTERFACE_SIZE)
            covered.update((x, y) for y in range(b, t) for x in range(l, r))
        covered.update(layout.swatch_texel(o) for _, o in layout.SWATCH_OFFSETS)
        stray = [(x, y) for y in range(self.img.h) for x in range(self.img.w)
                 if (x, y) not in covered and self.img.buf[4 * (y * self.img.w + x) + 3]]
        self.assertEqual(stray[:5], [])

    def test_stretched_parts_repeat_without_seams(self):
        for cut in layout.INTERFACE_CUTS:
            with self.subTest(cut=cut.name):
                check_slices(self, self.img, cut)

    def test_text_colours_read_on_their_surfaces(self):
        for entry, image, (s, t), what in theme.CONTRAST_PAIRS:
            img = self.img if image == "interface" else png("elements_English.png")
            with self.subTest(entry=entry, surface=what):
                texel = img.texel(s, t)
                self.assertEqual(texel[3], 255, f"{what} at ({s}, {t}) is not opaque")
                self.assertGreaterEqual(theme.contrast(theme.PALETTE[entry], texel), theme.CONTRAST_MIN)


def check_slices(tc, img, cut):
    x = cut.extra
    l, b, r, t = cut.rect
    if cut.kind == "bar":
        tc.assertTrue(row_uniform(img, cut.rect, x["cap"], (r - l) - x["cap"]))
    elif cut.kind == "panel":
        p = r - l
        s = x["corner_side"]
        tc.assertTrue(row_uniform(img, cut.rect, math.ceil(s), math.floor(p - s)))
        tc.assertTrue(col_uniform(img, cut.rect, math.ceil(x["corner_bottom"]), math.floor(p - x["corner_top"])))


class LabelArt(unittest.TestCase):
    def test_every_language(self):
        for lang in layout.LANGUAGES:
            with self.subTest(language=lang):
                self.check(lang, png(f"elements_{lang}.png"))

    def check(self, lang, img):
        self.assertEqual((img.w, img.h), layout.ELEMENTS_SIZE)
        self.assertEqual(img.bpp, 4)
        self.assertEqual(img.gamma, GAMA_2_2)
        for cut in layout.ELEMENTS_CUTS:
            self.assertGreater(max(img.alpha_in(cut.rect)), 0, cut.name)
            check_slices(self, img, cut)
        col = layout.LANGUAGES.index(lang)
        bounds = [layout.BTN_CUTS[b][col] for b in range(len(layout.BTN_CUTS))]
        inks = {}
        for name, (u0, t0, u1, t1), row in layout.label_cuts(lang):
            ink = [(xx, yy) for yy in range(t0, t1) for xx in range(u0, u1) if img.texel(xx, yy)[3] > 0]
            self.assertTrue(ink, f"{lang} {name} {row} is empty")
            xs = [p[0] for p in ink]
            # inside its cut, clear of both edges (a filtered read may touch the next texel)
            self.assertGreater(min(xs), u0, f"{lang} {name} {row} touches its left cut")
            self.assertLess(max(xs), u1 - 1, f"{lang} {name} {row} touches its right cut")
            opaque = [img.texel(*p) for p in ink if img.texel(*p)[3] > 200]
            inks.setdefault(row, []).append(tuple(sum(c[i] for c in opaque) / len(opaque) for i in range(3)))
        # label bands: nothing between the bands or past the last column
        band_rows = set()
        for t0, t1 in layout.LABEL_ROWS.values():
            band_rows.update(range(t0, t1))
        last = bounds[-1]
        elements = set()
        for c in layout.ELEMENTS_CUTS:
            l, b, r, t = c.rect
            elements.update((xx, yy) for yy in range(b, t) for xx in range(l, r))
        stray = [(xx, yy) for yy in range(img.h) for xx in range(img.w)
                 if (yy not in band_rows or xx >= last) and (xx, yy) not in elements
                 and img.buf[4 * (yy * img.w + xx) + 3]]
        self.assertEqual(stray[:5], [], f"{lang}: ink outside the labels and faces")
        # label ink reads on the face it is drawn over (pressed over its own face)
        faces = {row: img.texel(*layout.cut_centre(cut)) for row, cut in
                 (("normal", _elements_cut("bar11_face")), ("hovered", _elements_cut("bar11_face")),
                  ("pressed", _elements_cut("bar12_face_pressed")))}
        for row, colours in inks.items():
            for ink in colours:
                self.assertGreaterEqual(theme.contrast(ink, faces[row]), theme.CONTRAST_MIN, f"{lang} {row}")
        # the three states read differently
        for a, b in (("normal", "hovered"), ("normal", "pressed"), ("hovered", "pressed")):
            for ca, cb in zip(inks[a], inks[b]):
                self.assertGreater(max(abs(ca[i] - cb[i]) for i in range(3)), 40, f"{lang}: {a} vs {b}")


def _elements_cut(name):
    return next(c for c in layout.ELEMENTS_CUTS if c.name == name)


class Background(unittest.TestCase):
    def test_size_and_opaque(self):
        img = png("background.png")
        self.assertEqual((img.w, img.h), layout.BACKGROUND_SIZE)
        self.assertEqual(img.gamma, GAMA_2_2)
        used = layout.BACKGROUND_USED
        self.assertEqual(min(img.alpha_in((0, 0) + used)), 255)


class WorldMap(unittest.TestCase):
    def setUp(self):
        self.img = png("map.png")

    def mean(self, region, i, j):
        l, b, r, t = layout.map_tile_rect(region, i, j)
        px = [self.img.texel(x, y) for y in range(b + 2, t - 2) for x in range(l + 2, r - 2)]
        return tuple(sum(p[k] for p in px) / len(px) for k in range(4))

    def test_size_and_gamma(self):
        self.assertEqual((self.img.w, self.img.h), layout.MAP_SIZE)
        self.assertEqual(self.img.gamma, GAMA_2_2)

    def test_north_up_from_the_bottom_rows(self):
        # tile (20, 9): 20..30 E, 0..10 N, central Africa; (3, 5): 150..140 W, 40..30 S, Pacific
        land, sea = self.mean("map", 20, 9), self.mean("map", 3, 5)
        self.assertGreater(land[1], land[2])
        self.assertGreater(sea[2], sea[1])
        # Antarctica fills the bottom tile row, the Arctic sea much of the top one
        self.assertGreater(sum(self.mean("map", 20, 0)[:3]), sum(self.mean("map", 20, 17)[:3]))

    def test_overlays_show_each_tile_at_its_map_position(self):
        for region in ("offered", "wanted"):
            with self.subTest(region=region):
                for i, j in ((20, 9), (3, 5), (10, 13)):
                    l, b, r, t = layout.map_tile_rect(region, i, j)
                    self.assertEqual(min(self.img.alpha_in((l, b, r, t))), 255)
                    self.assertNotEqual(self.mean(region, i, j), self.mean("map", i, j))
                self.assertGreater(sum(self.mean(region, 20, 9)[:3]), sum(self.mean(region, 3, 5)[:3]))
        # wanted and offered differ, so a click shows
        self.assertNotEqual(self.mean("offered", 20, 9), self.mean("wanted", 20, 9))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
