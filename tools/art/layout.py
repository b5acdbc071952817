"""The numbers the program reads the interface images by: one table.

Every cut-out rectangle, colour pixel, label column and map region that the
widget kit, the cursor code, start-up and the wizard driver read from the
images lives here and nowhere else. The drawing scripts paint to these numbers
and the art check (tests/resources/check_art.py) reads the committed PNGs
against them, so art and program cannot drift apart silently.

Conventions
- Rectangles are texels, half-open: (left, bottom, right, top), s to the right
  and t UPWARDS from the image's bottom row. The texture layer stores PNG rows
  bottom-up, so texel row t is PNG row (height - 1 - t).
- Standard library only: the art check runs where PIL is not installed.
"""

from collections import namedtuple

# --------------------------------------------------------------------------
# interface.png: 512 x 512 RGBA, texture slot 989.

INTERFACE_SIZE = (512, 512)

# kind: 'bar'     three-slice bar: end caps of `cap` texels, middle span repeated
#       'panel'   nine-slice panel of P x P texels (P = right - left)
#       'element' drawn 1:1 as one quad
#       'cursor'  drawn 1:1 at the mouse
#       'group'   a cursor whose two halves are cursors of their own
# part_of: the group this cut is one half of, or the cut whose texels it reuses
#          (the only overlaps the scripts accept).
Cut = namedtuple("Cut", "name kind rect part_of extra")


def make_cut(name, kind, l, b, r, t, part_of=None, **extra):
    return Cut(name, kind, (l, b, r, t), part_of, extra)


def _bar(name, s0, t0, w, h, cap, extra_width=0, y_shift=0, note=""):
    assert w > 2 * cap, name
    return make_cut(name, "bar", s0, t0, s0 + w, t0 + h, cap=cap,
                extra_width=extra_width, y_shift=y_shift, note=note)


def _panel(name, s0, t0, p, bottom, top, side, out_side, out_bottom, out_top, note=""):
    return make_cut(name, "panel", s0, t0, s0 + p, t0 + p, corner_bottom=bottom,
                corner_top=top, corner_side=side, out_side=out_side,
                out_bottom=out_bottom, out_top=out_top, note=note)


INTERFACE_CUTS = [
    # Bars of BTN_frame1 (type, used for).
    _bar("bar1_menu_bar", 1, 487, 100, 26, 10, y_shift=-3, note="menu bar; cut ends at t 513"),
    _bar("bar2_title_strip", 102, 487, 100, 26, 20, y_shift=-3, note="title strip; cut ends at t 513"),
    _bar("bar3_button", 304, 486, 52, 26, 10, note="push button"),
    _bar("bar4_button_pressed", 304, 459, 52, 26, 10, note="pressed push button, over bar3"),
    _bar("bar5_progress_track", 112, 161, 28, 16, 10, note="progress track"),
    _bar("bar6_progress_fill", 83, 161, 28, 16, 10, note="progress fill"),
    _bar("bar7_spare", 240, 242, 65, 24, 10, note="no user"),
    _bar("bar8_spare", 289, 219, 16, 16, 7, note="no user"),
    _bar("bar9_text_field", 262, 133, 51, 26, 10, extra_width=4, note="text field"),
    _bar("bar10_drop_down", 357, 488, 68, 24, 26, extra_width=4, note="drop-down list"),
    # Panels of BTN_frame2.
    _panel("panel14_window_titled", 1, 358, 100, 30, 30, 35, 9, 14, 4),
    _panel("panel15_window", 102, 358, 100, 30, 30, 35, 9, 14, 4),
    _panel("panel16_inset", 203, 358, 100, 30, 30, 35, 9, 14, 4),
    _panel("panel17_help_tip", 304, 358, 100, 30, 30, 35, 9, 14, 4),
    _panel("panel18_startup", 405, 358, 100, 30, 30, 35, 9, 14, 4),
    _panel("panel19_spare", 1, 289, 68, 20.4, 20.4, 23.8, 2, 2, 2, note="no user"),
    _panel("panel20_menu", 70, 315, 42, 26, 14, 20, 8, 13, 2),
    _panel("panel21_spare", 113, 315, 42, 12.6, 12.6, 14.7, 15, 15, 15, note="no user"),
    _panel("panel22_spare", 440, 12, 44, 13.2, 13.2, 15.4, 6, 9, 4, note="no user"),
    # Single elements.
    make_cut("close_box", "element", 120, 178, 138, 196),
    make_cut("close_box_pressed", "element", 120, 197, 138, 215),
    make_cut("check_box", "element", 139, 178, 157, 196),
    make_cut("check_mark", "element", 139, 197, 157, 215, note="over check_box"),
    make_cut("radio", "element", 83, 123, 101, 141),
    make_cut("radio_mark", "element", 83, 142, 101, 160, note="over radio"),
    make_cut("step_down", "element", 83, 178, 97, 196),
    make_cut("step_up", "element", 83, 197, 97, 215),
    make_cut("menu_arrow", "element", 158, 178, 176, 196, note="centred on (167, 187)"),
    # Cursors (code: image rectangle, hot = the mouse's texel inside it, from
    # the quad the cursor is drawn as); a group's halves are cursors too.
    make_cut("cursor3", "group", 199, 328, 261, 357, hot=(31, 14)),
    make_cut("cursor4", "cursor", 199, 328, 230, 357, part_of="cursor3", hot=(21, 15)),
    make_cut("cursor5", "cursor", 230, 328, 261, 357, part_of="cursor3", hot=(11, 15)),
    make_cut("cursor6", "group", 199, 291, 261, 327, hot=(31, 18)),
    make_cut("cursor7", "cursor", 199, 291, 230, 327, part_of="cursor6", hot=(16, 19)),
    make_cut("cursor8", "cursor", 230, 291, 261, 327, part_of="cursor6", hot=(15, 19)),
    make_cut("cursor9", "group", 262, 310, 326, 357, hot=(32, 23)),
    make_cut("cursor10", "cursor", 262, 310, 294, 357, part_of="cursor9", hot=(13, 24)),
    make_cut("cursor11", "cursor", 294, 310, 326, 357, part_of="cursor9", hot=(21, 24)),
    make_cut("cursor12", "group", 487, 309, 506, 357, hot=(9, 24)),
    make_cut("cursor13", "cursor", 487, 309, 506, 333, part_of="cursor12", hot=(10, 7)),
    make_cut("cursor14", "cursor", 487, 333, 506, 357, part_of="cursor12", hot=(10, 17)),
    make_cut("cursor15", "group", 262, 291, 326, 309, hot=(32, 9)),
    make_cut("cursor16", "cursor", 262, 291, 294, 309, part_of="cursor15", hot=(16, 9)),
    make_cut("cursor17", "cursor", 294, 291, 326, 309, part_of="cursor15", hot=(16, 9)),
    make_cut("cursor18", "cursor", 328, 325, 358, 355, hot=(15, 15)),
    make_cut("cursor18_held", "cursor", 360, 325, 390, 355, hot=(15, 15)),
    make_cut("cursor19", "cursor", 328, 293, 358, 323, hot=(15, 15)),
    make_cut("cursor19_held", "cursor", 360, 293, 390, 323, hot=(15, 15)),
    make_cut("cursor20", "cursor", 168, 325, 198, 355, hot=(15, 15)),
    make_cut("cursor21", "cursor", 168, 293, 198, 323, hot=(15, 15)),
    make_cut("cursor22", "cursor", 199, 250, 239, 290, hot=(20, 20)),
    make_cut("cursor23", "cursor", 456, 325, 486, 355, hot=(15, 15)),
    make_cut("cursor24", "cursor", 424, 325, 454, 355, hot=(15, 15)),
    # Codes 25 and above reuse the middle of cursor 7's image.
    make_cut("cursor25", "cursor", 200, 293, 230, 323, part_of="cursor7", hot=(15, 15)),
]

# Interface colours: palette entry -> byte offset of the pixel's red byte in
# the decoded image (4 bytes a pixel, bottom row first). Entry 48 is derived.
SWATCH_OFFSETS = (
    [(43 + i, 318716 - 16384 * i) for i in range(5)]
    + [(e, 236796 - 16384 * i) for i, e in enumerate((49, 50, 51, 52, 54, 55, 56))]
    + [(53, 237100)]
)
# Start-up reads the colours only when the decoded image reaches this many bytes.
SWATCH_MIN_BYTES = max(off for _, off in SWATCH_OFFSETS) + 3


def swatch_texel(offset, width=INTERFACE_SIZE[0]):
    """(s, t) of the pixel whose red byte sits at `offset`."""
    assert offset % 4 == 0
    pixel = offset // 4
    return pixel % width, pixel // width


# --------------------------------------------------------------------------
# elements_<Language>.png: 1024 x 128 RGBA, texture slot 990 (label art).

ELEMENTS_SIZE = (1024, 128)
LANGUAGES = ["English", "French", "German", "Russian", "Italian", "Spanish"]

# btn_cuts[row][language]: label b lies between rows b and b + 1.
BTN_CUTS = [
    [0, 0, 0, 0, 0, 0],
    [56, 91, 96, 75, 54, 60],
    [145, 172, 181, 144, 212, 156],
    [246, 284, 256, 211, 312, 269],
    [357, 477, 422, 346, 480, 421],
    [489, 695, 611, 422, 673, 606],
    [605, 874, 762, 501, 840, 789],
    [691, 958, 859, 616, 921, 892],
]
# interface_rect_t: which label each column pair holds (5 has no user).
LABEL_NAMES = ["quit", "back", "next", "select_all", "select_none", "spare", "preferences"]

# Label rows, texels from the bottom (v x 128): each label three times.
LABEL_ROWS = {"hovered": (0, 22), "pressed": (23, 45), "normal": (46, 68)}

ELEMENTS_CUTS = [
    _bar("bar11_face", 926, 96, 48, 31, 16, note="bottom-bar button, normal and hovered"),
    _bar("bar12_face_pressed", 975, 96, 48, 31, 16, note="bottom-bar button, pressed"),
    _bar("bar13_face_disabled", 877, 96, 48, 31, 16, note="bottom-bar button, disabled"),
    _panel("panel23_page", 982, 2, 41, 12.3, 12.3, 14.35, 1, 1, 1, note="wizard page frames"),
]


def label_cuts(language):
    """[(name, (left, bottom, right, top), row name)] of every label image."""
    col = LANGUAGES.index(language)
    out = []
    for b, name in enumerate(LABEL_NAMES):
        u0, u1 = BTN_CUTS[b][col], BTN_CUTS[b + 1][col]
        for row, (t0, t1) in LABEL_ROWS.items():
            out.append((name, (u0, t0, u1, t1), row))
    return out


# --------------------------------------------------------------------------
# background.png: 1024 x 1024, drawn one texel per pixel from the window's
# bottom-left corner; the wizard needs 800 x 600 of it, 1024 x 768 at most.

BACKGROUND_SIZE = (1024, 1024)
BACKGROUND_USED = (1024, 768)

# --------------------------------------------------------------------------
# map.png: 512 x 1024, texture slot 1008. 36 x 18 tiles of 14 texels; rows
# count from the bottom, latitude index 0 (the far south) lowest.

MAP_SIZE = (512, 1024)
MAP_TILE = 14
MAP_TILES = (36, 18)
MAP_REGIONS = {"map": 0, "offered": 252, "wanted": 504}  # first texel row
MAP_REGION_SIZE = (504, 252)


def map_tile_rect(region, i, j):
    t0 = MAP_REGIONS[region] + MAP_TILE * j
    return (MAP_TILE * i, t0, MAP_TILE * i + MAP_TILE, t0 + MAP_TILE)


# --------------------------------------------------------------------------
# Checks shared by the scripts and the art check.

def cut_centre(cut):
    l, b, r, t = cut.rect
    return ((l + r) // 2, (b + t) // 2)


def clip(rect, size):
    l, b, r, t = rect
    return (max(l, 0), max(b, 0), min(r, size[0]), min(t, size[1]))


def overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def _contains(outer, inner):
    return outer[0] <= inner[0] and outer[1] <= inner[1] and inner[2] <= outer[2] and inner[3] <= outer[3]


def check_layout(cuts, size, points=()):
    """Raise ValueError when two cut-outs overlap (other than a declared
    half or reuse lying inside its parent), a cut leaves the image by more
    than the one row the bar cuts are known to, or a point lies in a cut."""
    by_name = {c.name: c for c in cuts}
    if len(by_name) != len(cuts):
        raise ValueError("duplicate cut names")
    for c in cuts:
        l, b, r, t = c.rect
        if l < 0 or b < 0 or r > size[0] or t > size[1] + 1 or l >= r or b >= t:
            raise ValueError(f"{c.name} {c.rect} does not fit {size}")
        if c.part_of is not None:
            parent = by_name.get(c.part_of)
            if parent is None or not _contains(parent.rect, c.rect):
                raise ValueError(f"{c.name} is not inside {c.part_of}")

    def related(a, b):
        def ancestors(c):
            seen = []
            while c.part_of is not None:
                c = by_name[c.part_of]
                seen.append(c.name)
            return seen
        return b.name in ancestors(a) or a.name in ancestors(b)

    for i, a in enumerate(cuts):
        for b in cuts[i + 1:]:
            if overlaps(a.rect, b.rect) and not related(a, b):
                raise ValueError(f"cut-outs overlap: {a.name} {a.rect} and {b.name} {b.rect}")
    for name, (s, t) in points:
        for c in cuts:
            if overlaps(c.rect, (s, t, s + 1, t + 1)):
                raise ValueError(f"{name} at ({s}, {t}) lies in {c.name}")


def check_all():
    check_layout(INTERFACE_CUTS, INTERFACE_SIZE,
                 [(f"swatch {e}", swatch_texel(off)) for e, off in SWATCH_OFFSETS])
    if SWATCH_MIN_BYTES > INTERFACE_SIZE[0] * INTERFACE_SIZE[1] * 4:
        raise ValueError("swatches lie beyond the decoded image")
    for lang in LANGUAGES:
        labels = [make_cut(f"{n}_{row}", "label", *rect) for n, rect, row in label_cuts(lang)]
        check_layout(ELEMENTS_CUTS + labels, ELEMENTS_SIZE)
    for row in BTN_CUTS[1:]:
        if any(u > ELEMENTS_SIZE[0] for u in row):
            raise ValueError("label column beyond the label art")
    for col in range(len(LANGUAGES)):
        column = [r[col] for r in BTN_CUTS]
        if column != sorted(column):
            raise ValueError(f"label columns of {LANGUAGES[col]} are not increasing")


if __name__ == "__main__":
    check_all()
    print("layout ok:", len(INTERFACE_CUTS), "interface cut-outs,", len(SWATCH_OFFSETS), "swatches")
