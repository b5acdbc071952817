"""Anti-aliased drawing helpers over PIL.

Shapes are drawn at SS times the final size and box-filtered down (PIL
resizes RGBA with premultiplied alpha, so edges keep their colour). Tile
coordinates are final texels with y DOWN (PIL's), floats allowed.
"""

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont
from PIL import PngImagePlugin

SS = 4


def rgba(c, a=1.0):
    return (c[0], c[1], c[2], int(round(255 * a)) if len(c) == 3 else c[3])


class Tile:
    """A supersampled RGBA picture of w x h final texels."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.im = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))

    # -- masks --------------------------------------------------------------
    def mask(self):
        return Image.new("L", self.im.size, 0)

    def rrect_mask(self, box, r, m=None):
        m = m or self.mask()
        x0, y0, x1, y1 = (v * SS for v in box)
        ImageDraw.Draw(m).rounded_rectangle((x0, y0, x1 - 1, y1 - 1), radius=r * SS, fill=255)
        return m

    def ellipse_mask(self, box, m=None):
        m = m or self.mask()
        x0, y0, x1, y1 = (v * SS for v in box)
        ImageDraw.Draw(m).ellipse((x0, y0, x1 - 1, y1 - 1), fill=255)
        return m

    def poly_mask(self, points, m=None):
        m = m or self.mask()
        ImageDraw.Draw(m).polygon([(x * SS, y * SS) for x, y in points], fill=255)
        return m

    def line_mask(self, points, width, m=None, joint="curve"):
        m = m or self.mask()
        d = ImageDraw.Draw(m)
        pts = [(x * SS, y * SS) for x, y in points]
        d.line(pts, fill=255, width=int(round(width * SS)), joint=joint)
        r = width * SS / 2
        for x, y in (pts[0], pts[-1]):  # round caps
            d.ellipse((x - r, y - r, x + r, y + r), fill=255)
        return m

    def arc_mask(self, box, start, end, width, m=None):
        m = m or self.mask()
        x0, y0, x1, y1 = (v * SS for v in box)
        ImageDraw.Draw(m).arc((x0, y0, x1 - 1, y1 - 1), start, end, fill=255, width=int(round(width * SS)))
        return m

    def rect_mask(self, box, m=None):
        m = m or self.mask()
        x0, y0, x1, y1 = (int(round(v * SS)) for v in box)
        ImageDraw.Draw(m).rectangle((x0, y0, x1 - 1, y1 - 1), fill=255)
        return m

    # -- painting -----------------------------------------------------------
    def fill(self, m, colour, alpha=1.0):
        layer = Image.new("RGBA", self.im.size, rgba(colour, 1.0))
        a = m if alpha >= 1.0 else m.point(lambda v: int(v * alpha + 0.5))
        layer.putalpha(a)
        self.im = Image.alpha_composite(self.im, layer)

    def fill_vgradient(self, m, top, bottom, y0, y1, alpha=1.0):
        """Vertical gradient from `top` at y0 to `bottom` at y1 (texels)."""
        col = Image.new("RGBA", (1, self.im.size[1]))
        for y in range(self.im.size[1]):
            f = min(max((y / SS - y0) / max(y1 - y0, 1e-6), 0.0), 1.0)
            col.putpixel((0, y), tuple(int(round(top[i] + (bottom[i] - top[i]) * f)) for i in range(3)) + (255,))
        layer = col.resize(self.im.size, Image.NEAREST)
        a = m if alpha >= 1.0 else m.point(lambda v: int(v * alpha + 0.5))
        layer.putalpha(a)
        self.im = Image.alpha_composite(self.im, layer)

    def shadow(self, m, blur, alpha, dx=0.0, dy=0.0, colour=(0, 0, 0)):
        moved = Image.new("L", m.size, 0)
        moved.paste(m, (int(round(dx * SS)), int(round(dy * SS))))
        blurred = moved.filter(ImageFilter.GaussianBlur(blur * SS))
        self.fill(blurred, colour, alpha)

    def outline(self, m, width):
        """The band of `width` texels around mask m (outside it)."""
        size = int(round(width * SS)) * 2 + 1
        grown = m.filter(ImageFilter.MaxFilter(size))
        return Image.composite(Image.new("L", m.size, 0), grown, m)

    def grow(self, m, width):
        return m.filter(ImageFilter.MaxFilter(int(round(width * SS)) * 2 + 1))

    def done(self):
        return self.im.resize((self.w, self.h), Image.BOX)


def union(*masks):
    out = masks[0]
    for m in masks[1:]:
        out = ImageChops.lighter(out, m)
    return out


def intersect(a, b):
    return ImageChops.multiply(a, b)


def minus(a, b):
    return ImageChops.subtract(a, b)


def rounded_box(tile, box, r, fill_top, fill_bottom=None, border=None, stroke=1.0,
                alpha=1.0, border_alpha=1.0):
    """A rounded rectangle with a vertical gradient and an inside border."""
    x0, y0, x1, y1 = box
    outer = tile.rrect_mask(box, r)
    inner = outer
    if border is not None:
        inner = tile.rrect_mask((x0 + stroke, y0 + stroke, x1 - stroke, y1 - stroke), max(r - stroke, 0))
        if alpha >= 1.0 and border_alpha >= 1.0:
            tile.fill(outer, border)  # the face covers its inside exactly
        else:
            tile.fill(ImageChops.subtract(outer, inner), border, alpha * border_alpha)
    if fill_bottom is None:
        fill_bottom = fill_top
    tile.fill_vgradient(inner, fill_top, fill_bottom, y0, y1, alpha)
    return outer


def nine_slice(paint, p, side, bottom, top, spare=60):
    """Paint a panel at (p + spare) squared with `paint(tile, size)` and cut
    the spare out of its middle, so the middle row and column tile without
    seams and the corners are exactly what the big panel has."""
    big_size = p + spare
    t = Tile(big_size, big_size)
    paint(t, big_size)
    big = t.done()
    half = p // 2
    out = Image.new("RGBA", (p, p), (0, 0, 0, 0))
    # columns [0, half) from the left, [half, p) from the right; same for rows
    for (sx, dx, w) in ((0, 0, half), (big_size - (p - half), half, p - half)):
        for (sy, dy, h) in ((0, 0, half), (big_size - (p - half), half, p - half)):
            out.paste(big.crop((sx, sy, sx + w, sy + h)), (dx, dy))
    return out


def three_slice(paint, w, h, spare=60):
    """The horizontal form of nine_slice for bars."""
    big_w = w + spare
    t = Tile(big_w, h)
    paint(t, big_w)
    big = t.done()
    half = w // 2
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    out.paste(big.crop((0, 0, half, h)), (0, 0))
    out.paste(big.crop((big_w - (w - half), 0, big_w, h)), (half, 0))
    return out


class Sheet:
    """A whole image addressed in texels (s right, t up from the bottom row)."""

    def __init__(self, size, mode="RGBA", fill=(0, 0, 0, 0)):
        self.size = size
        self.im = Image.new(mode, size, fill)

    def box(self, rect):
        l, b, r, t = rect
        return (l, self.size[1] - t, r, self.size[1] - b)

    def put(self, rect, tile):
        """Paste a tile over the texel rectangle; rows above the image are dropped."""
        l, b, r, t = rect
        assert tile.size == (r - l, t - b), (rect, tile.size)
        over = max(t - self.size[1], 0)
        if over:
            tile = tile.crop((0, over, tile.size[0], tile.size[1]))
        self.im.paste(tile, (l, self.size[1] - t + over))

    def set_texel(self, s, t, colour):
        self.im.putpixel((s, self.size[1] - 1 - t), colour)

    def save(self, path):
        info = PngImagePlugin.PngInfo()
        # gAMA 1/2.2: the texture reader corrects files without it as if made
        # for gamma 1.8; with it, the decoded bytes are the bytes drawn here.
        info.add(b"gAMA", (45455).to_bytes(4, "big"))
        self.im.save(path, pnginfo=info, optimize=True)


def font(path, size):
    return ImageFont.truetype(path, size)
