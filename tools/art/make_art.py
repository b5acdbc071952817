"""Draw the interface images into resources/ (run by hand; the build only copies them).

    /usr/bin/python3 tools/art/make_art.py [--map] [--out DIR]

Needs python3-pil and fonts-dejavu-core; --map also needs gmt, gmt-gshhg-low
and ghostscript. Without --map the committed map.png is left alone.
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import draw_background  # noqa: E402
import draw_elements  # noqa: E402
import draw_interface  # noqa: E402
import layout  # noqa: E402


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--map", action="store_true", help="also draw map.png (needs GMT)")
    ap.add_argument("--out", default=os.path.join(HERE, "..", "..", "resources"))
    args = ap.parse_args()
    out = os.path.normpath(args.out)
    os.makedirs(out, exist_ok=True)
    layout.check_all()
    jobs = [("interface.png", draw_interface.draw), ("background.png", draw_background.draw)]
    jobs += [(f"elements_{lang}.png", (lambda lang=lang: draw_elements.draw(lang))) for lang in layout.LANGUAGES]
    if args.map:
        import draw_map
        jobs.append(("map.png", draw_map.draw))
    for name, fn in jobs:
        fn().save(os.path.join(out, name))
        print("wrote", os.path.join(out, name))


if __name__ == "__main__":
    main()
