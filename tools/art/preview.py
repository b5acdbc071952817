"""Pictures for judging the art by eye (not committed, not used by the build).

    /usr/bin/python3 tools/art/preview.py [RESOURCES_DIR] OUT_DIR

writes into OUT_DIR:
- sheet_interface.png, sheet_elements.png: every cut-out magnified on a
  checkerboard, named, with bars and panels also drawn stretched the way the
  widget kit stretches them (three- and nine-slice from the cut);
- screen_*.png: mock 800 x 600 screens (wizard page, world map page, alert,
  preferences, start-up) put together from the PNGs with the geometry the
  program uses, and the label art in each language.
"""

import os
import sys

from PIL import Image, ImageDraw, ImageFont

import layout
import theme as T

HERE = os.path.dirname(os.path.abspath(__file__))
FONT = ImageFont.truetype(T.FONT_REGULAR, 11)
FONT_BOLD = ImageFont.truetype(T.FONT_BOLD, 11)
PAL = dict(T.PALETTE)
PAL.update({0: (255, 255, 255), 61: (255, 255, 255), 77: (51, 51, 204), 94: (230, 40, 40),
            48: tuple((a + b) // 2 for a, b in zip(T.PALETTE[44], T.PALETTE[47]))})


def cut_image(sheet, rect):
    l, b, r, t = rect
    h = sheet.size[1]
    return sheet.crop((l, h - min(t, h), r, h - b))


class Screen:
    """A window of w x h pixels addressed with y UP from the bottom-left."""

    def __init__(self, w, h, fill=(0, 0, 0, 255)):
        self.w, self.h = w, h
        self.im = Image.new("RGBA", (w, h), fill)

    def blit(self, tile, x, y, alpha=1.0):
        """Composite a tile (PIL orientation) with its lower-left at (x, y)."""
        if tile.size[0] <= 0 or tile.size[1] <= 0:
            return
        if alpha < 1.0:
            tile = tile.copy()
            tile.putalpha(tile.getchannel("A").point(lambda v: int(v * alpha)))
        layer = Image.new("RGBA", self.im.size, (0, 0, 0, 0))
        layer.paste(tile, (int(round(x)), int(round(self.h - y - tile.size[1]))))
        self.im = Image.alpha_composite(self.im, layer)

    def text(self, colour, x, y, s, just=0, bold=False, alpha=1.0, wrap=9999):
        f = FONT_BOLD if bold else FONT
        d = ImageDraw.Draw(self.im)
        lines, line = [], ""
        for word in s.split(" "):
            trial = (line + " " + word).strip()
            if f.getlength(trial) > wrap and line:
                lines.append(line)
                line = word
            else:
                line = trial
        lines.append(line)
        c = PAL[colour] + (int(255 * alpha),)
        for i, ln in enumerate(lines):
            anchor = {0: "ls", 1: "ms", 2: "rs"}[just]
            d.text((x, self.h - (y - 13 * i)), ln, font=f, fill=c, anchor=anchor)

    def fillrect(self, colour, alpha, x, y, w, h):
        layer = Image.new("RGBA", self.im.size, (0, 0, 0, 0))
        ImageDraw.Draw(layer).rectangle((x, self.h - y - h, x + w - 1, self.h - y - 1),
                                        fill=PAL[colour] + (int(255 * alpha),))
        self.im = Image.alpha_composite(self.im, layer)


def bar_pieces(cut, cx, y, width):
    """The three-slice pieces of a bar as (x0, x1, s0, s1) and its y span."""
    x = cut.extra
    s0, t0, _, t1 = cut.rect
    wcut = cut.rect[2] - s0
    L, K = x["cap"], wcut - 2 * x["cap"]
    hw = int(width / 2 + (0.5 if width >= 0 else -0.5))
    E = 2 * hw + x["extra_width"]
    xc = int(cx + 0.5)
    left = xc - E / 2
    n = int((E - 2 * L) / K)
    pieces = []
    if n >= -1:
        pieces.append((0, L, s0, s0 + L))
    for i in range(0, n + 1):
        u0, u1 = L + i * K, L + (i + 1) * K
        if u1 > E - L:
            u1 = E - L
        pieces.append((u0, u1, s0 + L, s0 + L + (u1 - u0)))
    if n >= -2:
        pieces.append((E - L, E, s0 + wcut - L, s0 + wcut))
    yc = y + x["y_shift"]
    return [(left + a, left + b, c, d) for a, b, c, d in pieces], yc - (t1 - t0) / 2


def frame1(screen, sheet, cut, cx, y, width):
    pieces, y0 = bar_pieces(cut, cx, y, width)
    _, b, _, t = cut.rect
    for x0, x1, s0, s1 in pieces:
        if s1 > s0:
            screen.blit(cut_image(sheet, (int(s0), b, int(s1), t)), x0, y0)


def frame2(screen, sheet, cut, x, y, w, h):
    e = cut.extra
    s0, t0, s1, _ = cut.rect
    p = s1 - s0
    S, B, T_ = round(e["corner_side"]), round(e["corner_bottom"]), round(e["corner_top"])
    X0, X1 = x - e["out_side"], x + w + e["out_side"]
    Y0, Y1 = y - e["out_bottom"], y + h + e["out_top"]
    cols = [(X0, X0 + S, 0, S)]
    u = X0 + S
    while u < X1 - S:
        u1 = min(u + p - 2 * S, X1 - S)
        cols.append((u, u1, S, S + (u1 - u)))
        u = u1
    cols.append((X1 - S, X1, p - S, p))
    rows = [(Y0, Y0 + B, 0, B)]
    v = Y0 + B
    while v < Y1 - T_:
        v1 = min(v + p - B - T_, Y1 - T_)
        rows.append((v, v1, B, B + (v1 - v)))
        v = v1
    rows.append((Y1 - T_, Y1, p - T_, p))
    for (ya, yb, ta, tb) in rows:
        for (xa, xb, sa, sb) in cols:
            if xb > xa and yb > ya:
                screen.blit(cut_image(sheet, (s0 + sa, t0 + ta, s0 + sb, t0 + tb)), xa, ya)


def element(screen, sheet, rect, x, y):
    screen.blit(cut_image(sheet, rect), x, y)


# -- contact sheets -------------------------------------------------------------

def checker(w, h, n=8):
    im = Image.new("RGBA", (w, h), (200, 204, 210, 255))
    d = ImageDraw.Draw(im)
    for yy in range(0, h, n):
        for xx in range(0, w, n):
            if (xx // n + yy // n) % 2:
                d.rectangle((xx, yy, xx + n - 1, yy + n - 1), fill=(170, 176, 184, 255))
    return im


def contact_sheet(sheet, cuts, out, mag=4, extra=()):
    cells = []
    for c in cuts:
        img = cut_image(sheet, c.rect)
        big = img.resize((img.size[0] * mag, img.size[1] * mag), Image.NEAREST)
        if "hot" in c.extra:  # the mouse's point, a red dot
            hx, hy = c.extra["hot"]
            py = (img.size[1] - hy) * mag
            ImageDraw.Draw(big).ellipse((hx * mag - 3, py - 3, hx * mag + 3, py + 3), outline=(230, 30, 30, 255))
        demo = None
        if c.kind == "bar":
            s = Screen(220, 40, (0, 0, 0, 0))
            frame1(s, sheet, c, 110, 20, 180)
            demo = s.im
        elif c.kind == "panel":
            s = Screen(240, 160, (0, 0, 0, 0))
            e = c.extra
            frame2(s, sheet, c, e["out_side"] + 10, e["out_bottom"] + 10, 200, 110)
            demo = s.im
        cells.append((c.name + f" {c.rect}", big, demo))
    for name, img in extra:
        cells.append((name, img, None))
    width = 1400
    x = y = 0
    row_h = 0
    placed = []
    for name, big, demo in cells:
        w = int(max(big.size[0], FONT.getlength(name) + 4)) + (demo.size[0] + 10 if demo else 0) + 16
        h = max(big.size[1], demo.size[1] if demo else 0) + 20
        if x + w > width:
            x, y = 0, y + row_h
            row_h = 0
        placed.append((name, big, demo, x, y))
        x += w
        row_h = max(row_h, h)
    out_im = Image.new("RGBA", (width, y + row_h), (245, 246, 248, 255))
    d = ImageDraw.Draw(out_im)
    for name, big, demo, x, y in placed:
        d.text((x + 4, y + 2), name, font=FONT, fill=(20, 20, 20, 255))
        bg = checker(big.size[0], big.size[1])
        out_im.paste(Image.alpha_composite(bg, big), (x + 4, y + 16))
        if demo:
            bg = checker(*demo.size)
            out_im.paste(Image.alpha_composite(bg, demo), (x + 14 + big.size[0], y + 16))
    out_im.save(out)


# -- mock screens ---------------------------------------------------------------

def cut(name, cuts=None):
    for c in cuts or (layout.INTERFACE_CUTS + layout.ELEMENTS_CUTS):
        if c.name == name:
            return c
    raise KeyError(name)


def interface_rect(s, elements, lang_col, x, y, button, align, enabled=1, disabled=False, state="normal"):
    u0, u1 = layout.BTN_CUTS[button][lang_col], layout.BTN_CUTS[button + 1][lang_col]
    w = u1 - u0
    left = {1: x, 0: x - w / 2, -1: x - w}[align]
    ftype = "bar11_face"
    row = "normal"
    if enabled and state in ("hovered", "pressed"):
        ftype, row = ("bar12_face_pressed", "pressed") if state == "pressed" else ("bar11_face", "hovered")
    elif disabled:
        ftype = "bar13_face_disabled"
    frame1(s, elements, cut(ftype), left + w / 2, y + 11 - 0.5, w + 20)
    t0, t1 = layout.LABEL_ROWS[row]
    s.blit(cut_image(elements, (u0, t0, u1, t1)), left, y, 0.5 if disabled else 1.0)
    return w + 20


def wizard_frame(s, bg, elements, steps, current):
    s.blit(bg.crop((0, bg.size[1] - s.h, s.w, bg.size[1])), 0, 0)
    frame2(s, elements, cut("panel23_page"), 10, 50, 190, 453)
    frame2(s, elements, cut("panel23_page"), 210, 50, 580, 453)
    for i, st in enumerate(steps):
        s.text(77 if i == current else 54, 30, 480 - 20 * i, st, bold=i == current, wrap=170)


def bottom_bar(s, elements, col, next_state="normal", prefs=False, back=True, quit_state="normal"):
    w = interface_rect(s, elements, col, 30, 12, 0, 1, state=quit_state)
    interface_rect(s, elements, col, w + 40, 12, 6, 1, enabled=prefs, disabled=not prefs)
    w = interface_rect(s, elements, col, 770, 12, 2, -1, state=next_state)
    interface_rect(s, elements, col, 760 - w, 12, 1, -1, enabled=back, disabled=not back)


def button(s, iface, x, y, width, label, pressed=False):
    if width <= 0:
        width = FONT.getlength(label) + 21
    frame1(s, iface, cut("bar3_button"), x, y, width)
    if pressed:
        frame1(s, iface, cut("bar4_button_pressed"), x, y, width)
    s.text(52, x, y - 4, label, just=1)


def check(s, iface, x, y, on, label, rnd=False):
    base = cut("radio" if rnd else "check_box")
    mark = cut("radio_mark" if rnd else "check_mark")
    element(s, iface, base.rect, x - 9, y - 6)
    if on:
        element(s, iface, mark.rect, x - 9, y - 6)
    s.text(52, x + 12, y - 1, label)


def screens(iface, elements_by_lang, bg, mp, out):
    el = elements_by_lang["English"]
    steps = ["Welcome", "Install Information", "Install Location", "Agreement", "Scenery",
             "Install", "Result"]
    # 1. a page with choices, a check box, progress and the bottom bar
    s = Screen(800, 600)
    wizard_frame(s, bg, el, steps, 2)
    s.text(52, 500, 480, "Where would you like to install Aviorel?", just=1, bold=True)
    s.text(52, 230, 440, "Aviorel will be installed into a new folder. Pick the folder that will hold it; "
           "the installer checks the free space before it starts copying.", wrap=540)
    button(s, iface, 500, 350, 250, "Install a New Copy of Aviorel")
    button(s, iface, 500, 325, 250, "Update an Existing Copy", pressed=True)
    button(s, iface, 500, 300, 250, "Add or Remove Scenery")
    check(s, iface, 240, 250, 1, "I agree to the terms of the EULA.")
    check(s, iface, 240, 228, 0, "Send anonymous usage data")
    check(s, iface, 240, 206, 1, "Macintosh", rnd=True)
    check(s, iface, 340, 206, 0, "Linux", rnd=True)
    frame1(s, iface, cut("bar5_progress_track"), 500, 155, 520)
    e = 240 + 520 * (0.96 * 0.42 + 0.04)
    frame1(s, iface, cut("bar6_progress_fill"), (240 + e) / 2, 155, e - 240)
    s.text(52, 242, 120, "Downloading 'Resources/default scenery/terrain.zip' - 3 minutes left", wrap=520)
    bottom_bar(s, el, 0, next_state="hovered", prefs=True)
    s.im.save(os.path.join(out, "screen_page.png"))

    # 2. the world map page
    s = Screen(800, 600)
    wizard_frame(s, bg, el, steps, 4)
    s.text(52, 500, 480, "Choose Scenery", just=1, bold=True)
    s.text(52, 230, 440, "Click or drag across the map to choose the scenery to install.", wrap=540)
    s.blit(mp.crop((0, mp.size[1] - 252, 504, mp.size[1])), 248, 150)
    offered = set()
    for i in range(36):
        for j in range(18):
            if (i, j) in land_tiles(mp):
                offered.add((i, j))
    wanted = {(i, j) for (i, j) in offered if 1 <= i <= 12 and 10 <= j <= 14 or 18 <= i <= 21 and 12 <= j <= 14}
    for (i, j) in offered:
        r = 504 if (i, j) in wanted else 252
        tile = cut_image(mp, (14 * i, r + 14 * j, 14 * i + 14, r + 14 * j + 14))
        s.blit(tile, 248 + 14 * i, 150 + 14 * j)
    w = interface_rect(s, el, 0, 770, 122, 4, -1)
    interface_rect(s, el, 0, 770 - w - 5, 122, 3, -1, state="hovered")
    s.text(52, 242, 100, "Download: 1,234,567 KB   Install: 2,345,678 KB   Free: 40,000,000 KB", wrap=540)
    bottom_bar(s, el, 0, next_state="pressed")
    s.im.save(os.path.join(out, "screen_map.png"))

    # 3. the alert, over the window fill
    s = Screen(800, 600, PAL[43] + (255,))
    a = Screen(420, 260, (0, 0, 0, 0))
    frame2(a, iface, cut("panel14_window_titled"), 0, 0, 420, 260)
    a.text(49, 210, 260 - 13, "BE ADVISED", just=1)
    frame2(a, iface, cut("panel16_inset"), 10, 35, 400, 197)
    a.text(52, 210, 215, "I could not download the file directory from the server.", just=1, wrap=378)
    a.text(52, 210, 175, "Check your network connection and try again.", just=1, wrap=378)
    a.text(52, 210, 135, "If the problem persists, contact customer support.", just=1, wrap=378)
    button(a, iface, 210, 18, 0, "Understood")
    s.blit(a.im, 190, 170)
    # a help tip and a menu with a highlighted row beside it
    frame2(s, iface, cut("panel17_help_tip"), 20, 20, 420, 60)
    s.text(56, 33, 67, "Click here to go to a web page with contact information for Customer Support.", wrap=394)
    frame2(s, iface, cut("panel20_menu"), 600, 60, 80, 40)
    s.fillrect(45, 0.25, 600, 86, 80, 12)
    for i, item in enumerate(("Macintosh", "Windows", "Linux")):
        s.text(47, 603, 88 - 12 * i, item)
    s.im.save(os.path.join(out, "screen_alert.png"))

    # 4. preferences: drop-down, radio buttons and the text field
    s = Screen(800, 600, PAL[43] + (255,))
    p = Screen(600, 400, (0, 0, 0, 0))
    frame2(p, iface, cut("panel14_window_titled"), 0, 0, 600, 400)
    p.text(49, 300, 400 - 13, "Preferences", just=1)
    element(p, iface, cut("close_box").rect, 7, 400 - 19)
    element(p, iface, cut("close_box_pressed").rect, 600 - 25, 400 - 19)
    frame2(p, iface, cut("panel16_inset"), 10, 10, 580, 362)
    p.text(52, 300, 372 - 16, "General Preferences", just=1)
    w = FONT.getlength("Macintosh")
    frame1(p, iface, cut("bar10_drop_down"), 250 + 10, 300 + 5, w + 28)
    p.text(47, 250, 300, "Macintosh", just=1)
    p.text(52, 250 - w / 2 - 5, 299, "Operating System to download Aviorel for:", just=2)
    for i, lang in enumerate(("English", "Français", "Deutsch", "Русский", "Español")):
        check(p, iface, 100 * (i // 3) + 50, 250 - 20 * (i % 3), i == 0, lang, rnd=True)
    frame1(p, iface, cut("bar9_text_field"), 85 + 455 / 2 - 2, 40 + 3, 455 + 10)
    p.text(54, 85, 39, "proxy.example.net:3128")
    p.text(52, 73, 39, "proxy host", just=2)
    s.blit(p.im, 100, 100)
    s.im.save(os.path.join(out, "screen_prefs.png"))

    # 5. start-up, 1024 x 768
    s = Screen(1024, 768, PAL[43] + (255,))
    frame2(s, iface, cut("panel18_startup"), 10, 31, 560, 200)
    s.text(61, 22, 210, "www.aviorel.example", wrap=440)
    frame1(s, iface, cut("bar5_progress_track"), 512, 15, 1008)
    frame1(s, iface, cut("bar6_progress_fill"), (8 + 8 + 1008 * 0.3) / 2, 15, 1008 * 0.3)
    s.im.save(os.path.join(out, "screen_startup.png"))

    # 6. the bottom bar in every language and state
    s = Screen(800, 60 * len(layout.LANGUAGES), (0, 0, 0, 255))
    s.blit(bg.crop((0, bg.size[1] - s.h, 800, bg.size[1])), 0, 0)
    for k, lang in enumerate(layout.LANGUAGES):
        y = s.h - 60 * (k + 1) + 15
        x = 10
        for b, state in ((0, "normal"), (1, "hovered"), (2, "pressed"), (3, "normal"), (4, "normal"),
                         (6, "disabled")):
            x += interface_rect(s, elements_by_lang[lang], k, x, y, b, 1, enabled=state != "disabled",
                                disabled=state == "disabled", state=state) + 6
    s.im.save(os.path.join(out, "screen_labels.png"))


_LAND = {}


def land_tiles(mp):
    key = id(mp)
    if key not in _LAND:
        rgb = mp.convert("RGB")
        h = mp.size[1]
        out = set()
        for i in range(36):
            for j in range(18):
                n = 0
                for dx in range(1, 14, 3):
                    for dy in range(1, 14, 3):
                        r, g, b = rgb.getpixel((14 * i + dx, h - 1 - (14 * j + dy)))
                        n += g > b
                if n >= 3:
                    out.add((i, j))
        _LAND[key] = out
    return _LAND[key]


def main():
    res = sys.argv[1] if len(sys.argv) > 2 else os.path.join(HERE, "..", "..", "resources")
    out = sys.argv[-1]
    os.makedirs(out, exist_ok=True)
    iface = Image.open(os.path.join(res, "interface.png")).convert("RGBA")
    els = {lang: Image.open(os.path.join(res, f"elements_{lang}.png")).convert("RGBA")
           for lang in layout.LANGUAGES}
    contact_sheet(iface, layout.INTERFACE_CUTS, os.path.join(out, "sheet_interface.png"))
    labels = []
    for lang in layout.LANGUAGES:
        for name, rect, row in layout.label_cuts(lang):
            if row == "normal":
                img = cut_image(els[lang], rect)
                labels.append((f"{lang} {name}", img.resize((img.size[0] * 2, img.size[1] * 2), Image.NEAREST)))
    contact_sheet(els["English"], layout.ELEMENTS_CUTS, os.path.join(out, "sheet_elements.png"),
                  extra=labels)
    bg_path = os.path.join(res, "background.png")
    map_path = os.path.join(res, "map.png")
    if os.path.exists(bg_path) and os.path.exists(map_path):
        screens(iface, els, Image.open(bg_path).convert("RGBA"), Image.open(map_path).convert("RGBA"), out)


if __name__ == "__main__":
    main()
