"""interface.png: the widget, frame and cursor cut-outs and the colour pixels.

Each cut-out of layout.INTERFACE_CUTS has one painter below, named after it;
a cut that is half of a group, or reuses another's texels, is painted with
its parent. Tiles are painted top row first (PIL's order) and placed by
texel rectangle.
"""

import math

import layout
import paint as P
import theme as T
from paint import Tile, rounded_box, union, intersect, minus

R = T.RADIUS


# -- bars ---------------------------------------------------------------------

def _bar(cut, face):
    l, b, r, t = cut.rect
    return P.three_slice(face, r - l, t - b)


def bar1_menu_bar(cut):
    def face(t, w):
        # rows 0..24 of the cut exist (its top row lies above the image); the
        # 18-unit bar fills the top 18 rows of what the window shows
        t.fill_vgradient(t.rect_mask((0, 1, w, 19)), T.SURFACE, T.SURFACE_2, 1, 19)
        t.fill(t.rect_mask((0, 18, w, 19)), T.BORDER)
        for i, a in enumerate((0.16, 0.08, 0.03)):
            t.fill(t.rect_mask((0, 19 + i, w, 20 + i)), T.SHADOW, a)
    return _bar(cut, face)


def bar2_title_strip(cut):
    def face(t, w):
        t.fill(t.line_mask([(6, 12.5), (w - 6, 12.5)], 1.0), T.BORDER)
        t.fill(t.line_mask([(6, 13.5), (w - 6, 13.5)], 1.0), T.WHITE)
    return _bar(cut, face)


def _button_face(t, w, h, top, bottom, border, y0, y1, lift=True):
    box = (1, y0, w - 1, y1)
    if lift:
        t.shadow(t.rrect_mask(box, R), 0.6, 0.22, dy=1.0, colour=T.SHADOW)
    rounded_box(t, box, R, top, bottom, border=border)


def bar3_button(cut):
    return _bar(cut, lambda t, w: _button_face(t, w, 26, T.SURFACE, T.SURFACE_2, T.BORDER, 2, 24))


def bar4_button_pressed(cut):
    def face(t, w):
        _button_face(t, w, 26, T.SURFACE_3, T.ACCENT_LIGHT, T.BORDER_STRONG, 2, 24, lift=False)
        inside = t.rrect_mask((2, 3, w - 2, 23), R - 1)
        t.fill(intersect(inside, t.rect_mask((0, 3, w, 4.5))), T.SHADOW, 0.10)
    return _bar(cut, face)


def bar5_progress_track(cut):
    return _bar(cut, lambda t, w: rounded_box(t, (1, 3, w - 1, 13), R, T.SURFACE_3, T.SURFACE_2,
                                              border=T.BORDER))


def bar6_progress_fill(cut):
    return _bar(cut, lambda t, w: rounded_box(t, (1, 3, w - 1, 13), R, T.rgb("#4f8be6"), T.ACCENT,
                                              border=T.ACCENT_DARK))


def bar7_spare(cut):
    return _bar(cut, lambda t, w: _button_face(t, w, 24, T.rgb("#3d7ad9"), T.ACCENT_DARK,
                                               T.ACCENT_DEEP, 2, 22))


def bar8_spare(cut):
    return _bar(cut, lambda t, w: rounded_box(t, (1, 1, w - 1, 15), R, T.SURFACE, T.SURFACE_2,
                                              border=T.BORDER_STRONG))


def bar9_text_field(cut):
    def face(t, w):
        rounded_box(t, (1, 4, w - 1, 22), R, T.SURFACE, border=T.BORDER_STRONG)
        inside = t.rrect_mask((2, 5, w - 2, 21), R - 1)
        t.fill(intersect(inside, t.rect_mask((0, 5, w, 6.5))), T.SHADOW, 0.07)
    return _bar(cut, face)


def bar10_drop_down(cut):
    def face(t, w):
        _button_face(t, w, 24, T.SURFACE, T.SURFACE_2, T.BORDER, 2, 22)
        cx, cy = w - 13, 12
        t.fill(t.line_mask([(cx - 4, cy - 2), (cx, cy + 2), (cx + 4, cy - 2)], 1.6, joint=None),
               T.INK_SOFT)
    return _bar(cut, face)


# -- panels -------------------------------------------------------------------

def _panel(cut, body):
    x = cut.extra
    p = cut.rect[2] - cut.rect[0]

    def paint(t, size):
        box = (x["out_side"], x["out_top"], size - x["out_side"], size - x["out_bottom"])
        body(t, box)
    return P.nine_slice(paint, p, x["corner_side"], x["corner_bottom"], x["corner_top"])


def _window(t, box, title_bar):
    m = t.rrect_mask(box, R)
    t.shadow(m, 3.0, 0.55, dy=2.5, colour=T.SHADOW)
    rounded_box(t, box, R, T.SURFACE)
    if title_bar:
        # a light bar the height of the close boxes (22 units), a rule under it
        bar = intersect(m, t.rect_mask((box[0], box[1], box[2], box[1] + 22)))
        t.fill_vgradient(bar, T.SURFACE, T.SURFACE_3, box[1], box[1] + 22)
        t.fill(t.rect_mask((box[0], box[1] + 22, box[2], box[1] + 23)), T.BORDER)


def panel14_window_titled(cut):
    return _panel(cut, lambda t, box: _window(t, box, True))


def panel15_window(cut):
    return _panel(cut, lambda t, box: _window(t, box, False))


def panel16_inset(cut):
    return _panel(cut, lambda t, box: rounded_box(t, box, R, T.SURFACE_2, border=T.BORDER))


def _dark_card(t, box, accent):
    m = t.rrect_mask(box, R)
    t.shadow(m, 2.5, 0.5, dy=2.0, colour=T.SHADOW)
    rounded_box(t, box, R, T.NAVY_700, border=T.NAVY_600)
    if accent:
        t.fill(intersect(m, t.rect_mask((box[0], box[1], box[2], box[1] + 3))), T.ACCENT)


def panel17_help_tip(cut):
    return _panel(cut, lambda t, box: _dark_card(t, box, False))


def panel18_startup(cut):
    return _panel(cut, lambda t, box: _dark_card(t, box, True))


def _card(t, box, lift):
    if lift:
        t.shadow(t.rrect_mask(box, R), 2.0, 0.30, dy=1.5, colour=T.SHADOW)
    rounded_box(t, box, R, T.SURFACE, border=T.BORDER)


def panel19_spare(cut):
    return _panel(cut, lambda t, box: _card(t, box, False))


def panel20_menu(cut):
    return _panel(cut, lambda t, box: _card(t, box, True))


def panel21_spare(cut):
    # its outsets (15) pass its corners (14.7): the card's rounded corners
    # must stay inside the corner slices (12.6 high), so it stands 8 units proud
    def body(t, box):
        _card(t, (box[0] - 8, box[1] - 8, box[2] + 8, box[3] + 8), False)
    return _panel(cut, body)


def panel22_spare(cut):
    # its bottom corner (13.2) is too short for the bottom outset (9) plus the
    # radius: the card stands 1 unit lower
    return _panel(cut, lambda t, box: _card(t, (box[0], box[1], box[2], box[3] + 1), False))


# -- elements -----------------------------------------------------------------

def _element(cut, draw):
    l, b, r, t = cut.rect
    tile = Tile(r - l, t - b)
    draw(tile, r - l, t - b)
    return tile.done()


def _close(cut, pressed):
    def draw(t, w, h):
        t.fill(t.ellipse_mask((2, 2, 16, 16)), T.BORDER_STRONG if pressed else T.SURFACE_3)
        if not pressed:
            t.fill(t.outline(t.ellipse_mask((2.5, 2.5, 15.5, 15.5)), 0.5), T.BORDER)
        cross = union(t.line_mask([(6.5, 6.5), (11.5, 11.5)], 1.6), t.line_mask([(11.5, 6.5), (6.5, 11.5)], 1.6))
        t.fill(cross, T.WHITE if pressed else T.INK_SOFT)
    return _element(cut, draw)


def close_box(cut):
    return _close(cut, False)


def close_box_pressed(cut):
    return _close(cut, True)


def check_box(cut):
    return _element(cut, lambda t, w, h: rounded_box(t, (1, 1, 17, 17), R - 1, T.SURFACE,
                                                     border=T.BORDER_STRONG))


def check_mark(cut):
    def draw(t, w, h):
        rounded_box(t, (1, 1, 17, 17), R - 1, T.ACCENT, border=T.ACCENT_DARK)
        t.fill(t.line_mask([(5.0, 9.3), (7.8, 12.1), (13.0, 6.2)], 1.9, joint="curve"), T.WHITE)
    return _element(cut, draw)


def radio(cut):
    def draw(t, w, h):
        t.fill(t.ellipse_mask((1, 1, 17, 17)), T.BORDER_STRONG)
        t.fill(t.ellipse_mask((2, 2, 16, 16)), T.SURFACE)
    return _element(cut, draw)


def radio_mark(cut):
    def draw(t, w, h):
        t.fill(t.ellipse_mask((1, 1, 17, 17)), T.ACCENT_DARK)
        t.fill(t.ellipse_mask((2, 2, 16, 16)), T.ACCENT)
        t.fill(t.ellipse_mask((6, 6, 12, 12)), T.WHITE)
    return _element(cut, draw)


def _step(cut, up):
    def draw(t, w, h):
        rounded_box(t, (1, 1, 13, 17), R - 1, T.SURFACE, T.SURFACE_3, border=T.BORDER)
        d = -1 if up else 1
        t.fill(t.poly_mask([(3.8, 9 - 1.8 * d), (10.2, 9 - 1.8 * d), (7, 9 + 2.2 * d)]), T.INK_SOFT)
    return _element(cut, draw)


def step_down(cut):
    return _step(cut, False)


def step_up(cut):
    return _step(cut, True)


def menu_arrow(cut):
    return _element(cut, lambda t, w, h: t.fill(t.poly_mask([(7, 5), (12, 9), (7, 13)]), T.INK_SOFT))


# -- cursors ------------------------------------------------------------------

def _arrow(tip, direction, length, head=7.0, width=9.0, shaft=2.6):
    """Polygon of an arrow whose point is `tip`, pointing along `direction`."""
    dx, dy = direction
    n = math.hypot(dx, dy)
    dx, dy = dx / n, dy / n
    px, py = -dy, dx
    tx, ty = tip
    bx, by = tx - dx * head, ty - dy * head
    ex, ey = tx - dx * length, ty - dy * length
    hw, sw = width / 2, shaft / 2
    return [(tx, ty), (bx + px * hw, by + py * hw), (bx + px * sw, by + py * sw),
            (ex + px * sw, ey + py * sw), (ex - px * sw, ey - py * sw),
            (bx - px * sw, by - py * sw), (bx - px * hw, by - py * hw)]


def _double_arrow(a, b, head=7.0, width=9.0, shaft=2.6):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    n = math.hypot(dx, dy)
    ux, uy = dx / n, dy / n
    px, py = -uy, ux
    hw, sw = width / 2, shaft / 2
    a1 = (ax + ux * head, ay + uy * head)
    b1 = (bx - ux * head, by - uy * head)
    return [(ax, ay), (a1[0] + px * hw, a1[1] + py * hw), (a1[0] + px * sw, a1[1] + py * sw),
            (b1[0] + px * sw, b1[1] + py * sw), (b1[0] + px * hw, b1[1] + py * hw), (bx, by),
            (b1[0] - px * hw, b1[1] - py * hw), (b1[0] - px * sw, b1[1] - py * sw),
            (a1[0] - px * sw, a1[1] - py * sw), (a1[0] - px * hw, a1[1] - py * hw)]


def _cursor(cut, shapes):
    """shapes(t, w, h) -> (white mask, optional accent mask); drawn white with a
    dark one-texel outline and a faint shadow."""
    def draw(t, w, h):
        white, accent = shapes(t, w, h)
        body = union(white, accent) if accent is not None else white
        edge = t.grow(body, 1.0)
        t.shadow(edge, 0.8, 0.30, dx=0.6, dy=1.0, colour=T.SHADOW)
        t.fill(edge, T.NAVY_950)
        t.fill(white, T.WHITE)
        if accent is not None:
            t.fill(accent, T.ACCENT)
    return _element(cut, draw)


def cursor3(cut):
    # two arrows pointing at a bar: join or split columns; each half's point
    # is its arrow's tip, the whole one's the bar
    def shapes(t, w, h):
        cy = h - 14.5
        m = union(t.poly_mask(_arrow((21.5, cy), (1, 0), 19)), t.poly_mask(_arrow((41.5, cy), (-1, 0), 19)),
                  t.rect_mask((30, 4, 32, h - 4)))
        return m, None
    return _cursor(cut, shapes)


def cursor6(cut):
    # left: a precision cross (also the default image); right: move
    def shapes(t, w, h):
        cx, cy = 16, 18
        ring = t.arc_mask((cx - 7, cy - 7, cx + 7, cy + 7), 0, 360, 2.0)
        ticks = union(t.rect_mask((cx - 1, cy - 12, cx + 1, cy - 4)), t.rect_mask((cx - 1, cy + 4, cx + 1, cy + 12)),
                      t.rect_mask((cx - 12, cy - 1, cx - 4, cy + 1)), t.rect_mask((cx + 4, cy - 1, cx + 12, cy + 1)))
        dot = t.ellipse_mask((cx - 1.5, cy - 1.5, cx + 1.5, cy + 1.5))
        mx, my = 46, 18
        move = union(t.poly_mask(_double_arrow((mx - 12, my), (mx + 12, my), 5.5, 8, 2.4)),
                     t.poly_mask(_double_arrow((mx, my - 12), (mx, my + 12), 5.5, 8, 2.4)))
        return union(ring, ticks, dot, move), None
    return _cursor(cut, shapes)


def cursor9(cut):
    # resize a split: arrows out of a double bar
    def shapes(t, w, h):
        cy = h / 2
        m = union(t.poly_mask(_arrow((3, cy), (-1, 0), 25, 10, 14, 4)),
                  t.poly_mask(_arrow((w - 3, cy), (1, 0), 25, 10, 14, 4)),
                  t.rect_mask((28.5, 8, 30.5, h - 8)), t.rect_mask((33.5, 8, 35.5, h - 8)))
        return m, None
    return _cursor(cut, shapes)


def cursor12(cut):
    def shapes(t, w, h):
        return t.poly_mask(_double_arrow((w / 2, 2.5), (w / 2, h - 2.5), 7, 11, 3)), None
    return _cursor(cut, shapes)


def cursor15(cut):
    def shapes(t, w, h):
        return t.poly_mask(_double_arrow((2.5, h / 2), (w - 2.5, h / 2), 7, 12, 3)), None
    return _cursor(cut, shapes)


def _magnifier(cut, plus, held):
    # the glass is centred on the mouse
    def shapes(t, w, h):
        c = w / 2
        glass = t.ellipse_mask((c - 6, c - 6, c + 6, c + 6))
        ring = minus(t.ellipse_mask((c - 8.5, c - 8.5, c + 8.5, c + 8.5)), glass)
        handle = t.line_mask([(c + 6, c + 6), (c + 11.5, c + 11.5)], 4.0)
        sign = t.rect_mask((c - 4, c - 1, c + 4, c + 1))
        if plus:
            sign = union(sign, t.rect_mask((c - 1, c - 4, c + 1, c + 4)))
        inner = minus(glass, sign)
        if held:  # the glass lights up; the sign stays white
            return union(ring, handle, sign), inner
        return union(ring, handle, inner), None  # the sign shows as the outline colour
    return _cursor(cut, shapes)


def cursor18(cut):
    return _magnifier(cut, True, False)


def cursor18_held(cut):
    return _magnifier(cut, True, True)


def cursor19(cut):
    return _magnifier(cut, False, False)


def cursor19_held(cut):
    return _magnifier(cut, False, True)


def cursor20(cut):
    return _cursor(cut, lambda t, w, h: (t.poly_mask(_arrow((15, 3), (0, -1), 24, 10, 16, 5)), None))


def cursor21(cut):
    return _cursor(cut, lambda t, w, h: (t.poly_mask(_arrow((15, 27), (0, 1), 24, 10, 16, 5)), None))


def cursor22(cut):
    def shapes(t, w, h):
        c = 20
        ring = t.arc_mask((c - 12, c - 12, c + 12, c + 12), 0, 360, 2.0)
        lines = union(t.rect_mask((c - 1, 2, c + 1, c - 5)), t.rect_mask((c - 1, c + 5, c + 1, 38)),
                      t.rect_mask((2, c - 1, c - 5, c + 1)), t.rect_mask((c + 5, c - 1, 38, c + 1)))
        dot = t.ellipse_mask((c - 1.5, c - 1.5, c + 1.5, c + 1.5))
        return union(ring, lines, dot), None
    return _cursor(cut, shapes)


def cursor23(cut):
    # turn: an open ring ending in an arrow head
    def shapes(t, w, h):
        c, r, end = 15, 8.4, math.radians(200)
        arc = t.arc_mask((c - r - 1.6, c - r - 1.6, c + r + 1.6, c + r + 1.6), 300, 200, 3.2)
        ex, ey = c + r * math.cos(end), c + r * math.sin(end)
        d = (-math.sin(end), math.cos(end))  # clockwise on screen (y down)
        head = t.poly_mask(_arrow((ex + d[0] * 5.5, ey + d[1] * 5.5), d, 7.5, 7.5, 10.5, 0.1))
        return union(arc, head), None
    return _cursor(cut, shapes)


def cursor24(cut):
    # not here: a ring with a bar across
    def shapes(t, w, h):
        ring = t.arc_mask((4, 4, 26, 26), 0, 360, 3.2)
        bar = intersect(t.line_mask([(8.5, 21.5), (21.5, 8.5)], 3.2), t.ellipse_mask((4, 4, 26, 26)))
        return union(ring, bar), None
    return _cursor(cut, shapes)


# -- the image ----------------------------------------------------------------

def draw():
    layout.check_layout(layout.INTERFACE_CUTS, layout.INTERFACE_SIZE,
                        [(f"swatch {e}", layout.swatch_texel(o)) for e, o in layout.SWATCH_OFFSETS])
    sheet = P.Sheet(layout.INTERFACE_SIZE)
    for cut in layout.INTERFACE_CUTS:
        if cut.part_of is not None:
            continue  # painted with its parent
        tile = globals()[cut.name](cut)
        sheet.put(cut.rect, tile)
    for entry, offset in layout.SWATCH_OFFSETS:
        s, t = layout.swatch_texel(offset)
        sheet.set_texel(s, t, T.PALETTE[entry] + (255,))
    return sheet


if __name__ == "__main__":
    import sys
    draw().save(sys.argv[1] if len(sys.argv) > 1 else "interface.png")
