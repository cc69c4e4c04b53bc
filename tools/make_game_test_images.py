#!/usr/bin/python3
"""Writes the small stand-in images of the game tests into tests/data/game/:
every truck and wheel picture, the rear light, the terrain band and a fill
texture. Flat colours, so pixel tests can tell what was drawn where.

    /usr/bin/python3 tools/make_game_test_images.py
"""
import sys
import os

from PIL import Image

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "game")


def solid(name, size, colour):
    Image.new("RGBA", size, colour).save(os.path.join(OUT, name), optimize=True)


def main():
    os.makedirs(OUT, exist_ok=True)
    for t in range(14):
        # The chassis spans about 3.72 x 1.7 m at 64 pixels per metre.
        solid("truck.png" if t == 0 else "truck%d.png" % (t + 1), (238, 109), (200, 40 + 10 * t, 40, 255))
    for w in range(14):
        # Wheel set w is 60 + 2w pixels wide: radius (30 + w) / 64 m.
        side = 60 + 2 * w
        solid("wheel.png" if w == 0 else "wheel%d.png" % (w + 1), (side, side), (30, 30, 30 + 10 * w, 255))
    solid("rearlight.png", (16, 8), (255, 0, 0, 255))
    # The band: red top half (v 0 .. 0.5), blue bottom half.
    band = Image.new("RGBA", (32, 32), (0, 0, 255, 255))
    band.paste((255, 0, 0, 255), (0, 0, 32, 16))
    band.save(os.path.join(OUT, "terrain1.png"), optimize=True)
    solid("fill.png", (64, 64), (0, 255, 0, 255))


if __name__ == "__main__":
    # With --check: whether the committed output is current (nothing is written).
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import check_generated
    check_generated.check_mode(__file__)
    main()
