"""map.png: the world map of the scenery picker and its two tile overlays.

Needs GMT, its low-resolution GSHHG coastlines and Ghostscript (Debian:
gmt gmt-gshhg-low ghostscript). GMT draws a land mask four times finer than
the map (equirectangular, 2016 x 1008 pixels, north up); it is box-filtered
down to the map's 504 x 252 texels so the coasts come out anti-aliased.

Layout (texel rows from the bottom, which is how the texture layer stores
the file): rows 0-251 the map, 252-503 every tile as it looks when offered,
504-755 every tile as it looks when wanted, each tile at its map position;
the picker draws an offered tile's overlay over the map, so an overlay is the
whole look of that tile (the map is baked in, nothing relies on blending).
"""

import os
import shutil
import subprocess
import tempfile

from PIL import Image, ImageChops, ImageDraw, ImageFilter

import layout
import paint as P
import theme as T

MW, MH = layout.MAP_REGION_SIZE
FINE = 4


def land_mask():
    """L image, MW x MH, 255 = land, north up, from GMT."""
    if shutil.which("gmt") is None:
        raise SystemExit("draw_map: gmt not found (apt-get install gmt gmt-gshhg-low ghostscript)")
    width_in = MW / 100.0
    with tempfile.TemporaryDirectory() as tmp:
        script = ["gmt begin mask png E%d" % (100 * FINE),
                  "gmt coast -R-180/180/-90/90 -JQ0/%.2fi -Dl -A5000 -Gblack -Swhite" % width_in,
                  "gmt end"]
        for line in script:
            subprocess.run(line.split(), cwd=tmp, check=True, stdout=subprocess.DEVNULL,
                           env=dict(os.environ, GMT_USERDIR=tmp))
        fine = Image.open(os.path.join(tmp, "mask.png")).convert("L")
    # GMT's picture carries a partial extra column at the east edge: drop it
    fine = fine.crop((0, 0, MW * FINE, MH * FINE))
    assert fine.size == (MW * FINE, MH * FINE), fine.size
    return ImageChops.invert(fine).resize((MW, MH), Image.BOX)


def _mix(a, b, f):
    return tuple(int(round(a[i] + (b[i] - a[i]) * f)) for i in range(3))


def _latitude_layer(colour_at):
    col = Image.new("RGB", (1, MH))
    for row in range(MH):
        lat = 90.0 - (row + 0.5) * 180.0 / MH
        col.putpixel((0, row), colour_at(lat))
    return col.resize((MW, MH), Image.NEAREST)


def picture(mask):
    """The map as the user sees it: calm ocean, shallows near the coasts,
    land from green to ice towards the poles, a faint 10-degree grid."""
    ocean = _latitude_layer(lambda lat: _mix(T.OCEAN, T.OCEAN_DEEP, min(abs(lat) / 80.0, 1.0)))
    shallow = mask.filter(ImageFilter.GaussianBlur(2.2)).point(lambda v: min(255, int(v * 1.6)))
    ocean = Image.composite(Image.new("RGB", (MW, MH), T.rgb("#2f5679")), ocean,
                            ImageChops.subtract(shallow, mask).point(lambda v: int(v * 0.7)))

    def land_at(lat):
        a = abs(lat)
        if a < 55:
            return _mix(T.LAND, T.LAND_HIGH, max(0.0, (a - 25) / 30.0))
        return _mix(T.LAND_HIGH, T.rgb("#e3e9ef"), min(1.0, (a - 55) / 15.0))
    land = _latitude_layer(land_at)
    # a slightly darker rim along the coast gives the land an edge
    rim = ImageChops.subtract(mask, mask.filter(ImageFilter.MinFilter(3)))
    land = Image.composite(Image.new("RGB", (MW, MH), T.rgb("#5f7354")), land, rim.point(lambda v: int(v * 0.5)))
    im = Image.composite(land, ocean, mask)

    grid = Image.new("L", (MW, MH), 0)
    d = ImageDraw.Draw(grid)
    for i in range(1, layout.MAP_TILES[0]):
        d.line((i * layout.MAP_TILE, 0, i * layout.MAP_TILE, MH), fill=255)
    for j in range(1, layout.MAP_TILES[1]):
        d.line((0, j * layout.MAP_TILE, MW, j * layout.MAP_TILE), fill=255)
    return Image.composite(Image.new("RGB", (MW, MH), T.WHITE), im, grid.point(lambda v: int(v * 0.07)))


def overlay(base, tint, tint_alpha, rim, rim_alpha):
    """Every tile tinted and ringed, at its own position."""
    im = Image.composite(Image.new("RGB", base.size, tint), base,
                         Image.new("L", base.size, int(255 * tint_alpha)))
    ring = Image.new("L", base.size, 0)
    d = ImageDraw.Draw(ring)
    s = layout.MAP_TILE
    for i in range(layout.MAP_TILES[0]):
        for j in range(layout.MAP_TILES[1]):
            d.rectangle((i * s, j * s, i * s + s - 1, j * s + s - 1), outline=255)
    return Image.composite(Image.new("RGB", base.size, rim), im, ring.point(lambda v: int(v * rim_alpha)))


def draw():
    mask = land_mask()
    base = picture(mask)
    offered = overlay(base, T.OFFERED, 0.22, T.WHITE, 0.55)
    wanted = overlay(base, T.WANTED, 0.55, T.rgb("#ffd98a"), 1.0)
    sheet = P.Sheet(layout.MAP_SIZE, "RGB", (0, 0, 0))
    for region, img in (("map", base), ("offered", offered), ("wanted", wanted)):
        t0 = layout.MAP_REGIONS[region]
        sheet.put((0, t0, MW, t0 + MH), img)
    return sheet


if __name__ == "__main__":
    import sys
    draw().save(sys.argv[1] if len(sys.argv) > 1 else "map.png")
