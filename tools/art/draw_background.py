"""background.png: the backdrop behind the wizard's panels.

The driver draws it one texel per pixel from the window's bottom-left corner,
so everything is laid out in window pixels with y up from the bottom: the
wizard's 800 x 600 window sees the file's bottom-left 800 x 600, a 1024 x 768
window a little more. Deep navy, a soft light from the upper right, a few
faint route arcs, and a darker footer under the bottom-bar buttons.
"""

import math
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter

import layout
import paint as P
import theme as T

W, H = layout.BACKGROUND_SIZE
SS = 2


def _mix(a, b, f):
    return tuple(int(round(a[i] + (b[i] - a[i]) * f)) for i in range(3))


def _wy(y):
    """PIL row of window row y (y up from the bottom)."""
    return H - 1 - y


def draw():
    # base: darker at the bottom, a touch lighter towards the top of a 768 window
    col = Image.new("RGB", (1, H))
    for row in range(H):
        y = H - 1 - row
        f = min(max(y / 768.0, 0.0), 1.0)
        col.putpixel((0, row), _mix(T.NAVY_900, T.rgb("#1a3152"), f ** 1.2))
    im = col.resize((W, H), Image.NEAREST)

    # soft light from the upper right of the 800 x 600 window, falling to
    # nothing well inside its square so no edge shows
    gw, gh = 1800, 1400
    glow = Image.radial_gradient("L").resize((gw, gh), Image.BILINEAR)
    glow = glow.point(lambda v: int(255 * max(0.0, 1.0 - v / 200.0) ** 1.8))
    mask = Image.new("L", (W, H), 0)
    cx, cy = 700, 640
    mask.paste(glow, (cx - gw // 2, _wy(cy) - gh // 2))
    im = Image.composite(Image.new("RGB", (W, H), T.rgb("#2d4f7c")), im, mask.point(lambda v: int(v * 0.55)))

    # faint route arcs, supersampled, fading out away from the light
    arcs = Image.new("L", (W * SS, H * SS), 0)
    d = ImageDraw.Draw(arcs)
    for (ax, ay, r, width) in ((-250, -1150, 1900, 1.2), (-150, -1320, 1900, 1.0),
                               (320, -1560, 2100, 1.0), (1350, 1480, 1250, 1.0)):
        box = [(ax - r) * SS, _wy(ay + r) * SS, (ax + r) * SS, _wy(ay - r) * SS]
        d.ellipse(box, outline=255, width=int(width * SS))
    for k in range(200):  # a dotted route across the top
        a = math.radians(270 + k * 0.4)
        x, y = -60 + 1750 * math.cos(a), -1080 - 1750 * math.sin(a)
        yy = _wy(y)
        d.ellipse(((x - 1.4) * SS, (yy - 1.4) * SS, (x + 1.4) * SS, (yy + 1.4) * SS), fill=255)
    arcs = arcs.resize((W, H), Image.BOX).filter(ImageFilter.GaussianBlur(0.4))
    fade = mask.point(lambda v: int(60 + v * 0.75))
    arcs = ImageChops.multiply(arcs, fade)
    im = Image.composite(Image.new("RGB", (W, H), T.rgb("#a9c8ee")), im, arcs.point(lambda v: int(v * 0.22)))

    # footer under the bottom-bar buttons, just below the page panels (y 49)
    foot = Image.new("L", (W, H), 0)
    ImageDraw.Draw(foot).rectangle((0, _wy(45), W, H), fill=255)
    im = Image.composite(Image.new("RGB", (W, H), T.NAVY_950), im, foot.point(lambda v: int(v * 0.55)))
    line = Image.new("L", (W, H), 0)
    ImageDraw.Draw(line).line((0, _wy(45), W, _wy(45)), fill=255)
    im = Image.composite(Image.new("RGB", (W, H), T.rgb("#35557f")), im, line.point(lambda v: int(v * 0.45)))

    # a little noise so the gradients do not band
    # (seeded, so a redraw gives the same file)
    grain = Image.frombytes("L", (W, H), random.Random(1024).randbytes(W * H))
    noise = grain.point(lambda v: 128 + int(round((v / 255.0 - 0.5) * 4.0))).convert("RGB")
    im = ImageChops.add(im, noise, 1.0, -128)

    sheet = P.Sheet((W, H), "RGB")
    sheet.im = im
    return sheet


if __name__ == "__main__":
    import sys
    draw().save(sys.argv[1] if len(sys.argv) > 1 else "background.png")
