"""elements_<Language>.png: the bottom-bar label art, one file per language.

Each label is drawn three times (normal, hovered, pressed rows), centred
between its two label columns, with the bottom-bar button faces and the page
frame beside them. Text comes from DejaVu Sans through FreeType (PIL),
anti-aliased and hinted, at one size unless a label must shrink to fit.
"""

from PIL import Image, ImageDraw

import layout
import paint as P
import theme as T
from paint import rounded_box

R = T.RADIUS


def _face(cut, top, bottom, border, alpha=1.0, border_alpha=1.0, lift=True):
    l, b, r, t = cut.rect

    def face(tile, w):
        box = (1, 1, w - 1, 29)
        if lift:
            tile.shadow(tile.rrect_mask(box, R), 0.7, 0.35, dy=1.0, colour=T.SHADOW)
        rounded_box(tile, box, R, top, bottom, border=border, alpha=alpha, border_alpha=border_alpha)
    return P.three_slice(face, r - l, t - b)


def bar11_face(cut):
    return _face(cut, T.SURFACE, T.SURFACE_2, T.BORDER)


def bar12_face_pressed(cut):
    return _face(cut, T.ACCENT_LIGHT, T.SURFACE_3, T.ACCENT, lift=False)


def bar13_face_disabled(cut):
    # a faint glass face: 20 % white, its rim 30 %
    return _face(cut, T.WHITE, T.WHITE, T.WHITE, alpha=0.20, border_alpha=1.5, lift=False)


def panel23_page(cut):
    x = cut.extra
    p = cut.rect[2] - cut.rect[0]

    def paint(tile, size):
        box = (x["out_side"], x["out_top"], size - x["out_side"], size - x["out_bottom"])
        tile.fill(tile.grow(tile.rrect_mask(box, R), 1.0), T.SHADOW, 0.35)
        rounded_box(tile, box, R, T.SURFACE, border=T.BORDER)
    return P.nine_slice(paint, p, x["corner_side"], x["corner_bottom"], x["corner_top"])


def fit_font(text, width):
    """The label size: LABEL_SIZE unless the text needs less to keep its margins."""
    for size in range(T.LABEL_SIZE, T.LABEL_MIN_SIZE - 1, -1):
        f = P.font(T.FONT_REGULAR, size)
        if f.getlength(text) <= width - 2 * T.LABEL_MARGIN:
            return f
    raise ValueError(f"label {text!r} does not fit {width} texels")


def draw_labels(sheet, language):
    col = layout.LANGUAGES.index(language)
    words = T.LABELS[language]
    assert len(words) == len(layout.LABEL_NAMES)
    for b, text in enumerate(words):
        u0, u1 = layout.BTN_CUTS[b][col], layout.BTN_CUTS[b + 1][col]
        f = fit_font(text, u1 - u0)
        for row, (t0, t1) in layout.LABEL_ROWS.items():
            band = Image.new("RGBA", (u1 - u0, t1 - t0), (0, 0, 0, 0))
            # baseline 16 texels below the band's top centres the capitals in
            # the 22-texel band; a pressed label sits one texel lower
            baseline = 16 + (1 if row == "pressed" else 0)
            ImageDraw.Draw(band).text(((u1 - u0) / 2, baseline), text, font=f,
                                      fill=T.LABEL_INK[row] + (255,), anchor="ms")
            sheet.put((u0, t0, u1, t1), band)


def draw(language):
    labels = [layout.make_cut(f"{n}_{row}", "label", *rect) for n, rect, row in layout.label_cuts(language)]
    layout.check_layout(layout.ELEMENTS_CUTS + labels, layout.ELEMENTS_SIZE)
    sheet = P.Sheet(layout.ELEMENTS_SIZE)
    for cut in layout.ELEMENTS_CUTS:
        sheet.put(cut.rect, globals()[cut.name](cut))
    draw_labels(sheet, language)
    return sheet


if __name__ == "__main__":
    import sys
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    for lang in layout.LANGUAGES:
        draw(lang).save(f"{out}/elements_{lang}.png")
