#!/usr/bin/python3
"""Writes the level scene tests' small image fixtures into tests/data/game/level/:
plain shapes in the sizes the game's art has, so that the level tests run
without the game's art.

  truck.png 248x152, wheel.png 70x70 (the game art's sizes), rearlight.png 16x16
  terrain1.png 32x32 (edge band), terrain2.png 64x64 (fill)
  fire.png, stars.png 16x16 (particles)
  treesign.png + treesign.plist: reward.png, reward2.png (32x32), go.png,
  dest.png, stop.png (32x64), tree1.png (32x64), sign1.png (32x32)
  digits_small.png 180x32 (ten 18x32 cells), gadget.png + gadget.plist: the
  HUD's panels, bars, icons and markers
Run from anywhere:
  /usr/bin/python3 tools/gen_level_fixtures.py
"""
import sys
import os
import plistlib

from PIL import Image, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "data", "game", "level")


def box(size, colour, border=None):
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, size[0] - 1, size[1] - 1], fill=colour, outline=border)
    return img


def disc(size, colour):
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    ImageDraw.Draw(img).ellipse([0, 0, size[0] - 1, size[1] - 1], fill=colour)
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    box((248, 152), (200, 40, 30, 255), (0, 0, 0, 255)).save(os.path.join(OUT, "truck.png"))
    disc((70, 70), (30, 30, 30, 255)).save(os.path.join(OUT, "wheel.png"))
    disc((16, 16), (255, 0, 0, 255)).save(os.path.join(OUT, "rearlight.png"))
    box((32, 32), (60, 140, 40, 255)).save(os.path.join(OUT, "terrain1.png"))
    box((64, 64), (120, 80, 40, 255)).save(os.path.join(OUT, "terrain2.png"))
    disc((16, 16), (255, 160, 40, 255)).save(os.path.join(OUT, "fire.png"))
    disc((16, 16), (255, 255, 120, 255)).save(os.path.join(OUT, "stars.png"))

    digits = Image.new("RGBA", (180, 32), (0, 0, 0, 0))
    d = ImageDraw.Draw(digits)
    for i in range(10):
        d.rectangle([i * 18 + 2, 2, i * 18 + 15, 29], outline=(255, 255, 255, 255))
        for k in range(i):   # the digit's value as dots
            d.point((i * 18 + 4 + k, 16), fill=(255, 255, 255, 255))
    digits.save(os.path.join(OUT, "digits_small.png"))

    write_sheet("gadget", (1024, 64), [
        ("game_level.png", box((80, 32), (40, 40, 120, 255))),
        ("board2.png", box((120, 36), (60, 60, 60, 255))),
        ("coins.png", disc((32, 32), (255, 210, 0, 255))),
        ("clock.png", disc((32, 32), (200, 200, 255, 255))),
        ("life_bg.png", box((80, 12), (40, 0, 0, 255))),
        ("life.png", box((80, 12), (0, 220, 0, 255))),
        ("pauseboard.png", box((40, 40), (90, 90, 90, 255))),
        ("progress_board.png", box((520, 12), (30, 30, 30, 255))),
        ("progress_truck.png", box((20, 12), (255, 255, 255, 255))),
        ("progress_truck2.png", box((20, 12), (128, 128, 128, 255))),
    ])

    write_sheet("treesign", (256, 64), [
        ("reward.png", disc((32, 32), (255, 210, 0, 255))),
        ("reward2.png", disc((32, 32), (255, 120, 0, 255))),
        ("go.png", box((32, 64), (0, 200, 0, 255))),
        ("dest.png", box((32, 64), (200, 0, 200, 255))),
        ("stop.png", box((32, 64), (200, 0, 0, 255))),
        ("tree1.png", box((32, 64), (0, 120, 0, 255))),
        ("sign1.png", box((32, 32), (200, 200, 200, 255))),
    ])


def write_sheet(name, size, pictures):
    """Packs the pictures in rows into name.png and writes name.plist (format 2)."""
    sheet = Image.new("RGBA", size, (0, 0, 0, 0))
    frames = {}
    x = y = row = 0
    for frame, picture in pictures:
        w, h = picture.size
        if x + w > size[0]:
            x, y, row = 0, y + row, 0
        sheet.paste(picture, (x, y))
        frames[frame] = {"frame": "{{%d,%d},{%d,%d}}" % (x, y, w, h), "offset": "{0,0}", "rotated": False,
                         "sourceSize": "{%d,%d}" % (w, h)}
        x += w
        row = max(row, h)
    sheet.save(os.path.join(OUT, name + ".png"))
    plist = {"frames": frames,
             "metadata": {"format": 2, "size": "{%d,%d}" % size, "textureFileName": name + ".png"}}
    with open(os.path.join(OUT, name + ".plist"), "wb") as f:
        plistlib.dump(plist, f)


if __name__ == "__main__":
    # With --check: whether the committed output is current (nothing is written).
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import check_generated
    check_generated.check_mode(__file__)
    main()
