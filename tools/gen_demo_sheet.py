#!/usr/bin/python3
"""Writes the demo sprite sheet: resources/demo/sheet.png and sheet.plist, and
the same two files as the sprite tests' fixture in tests/data/sprites/.

The sheet (format 2) holds:
  hero.png   26x37, plain
  arrow.png  40x24, stored rotated 90 degrees clockwise (shows flips and rotation)
  star.png   32x32 source trimmed to its 20x18 drawn part (a trim offset)
  panel.png  48x48 framed panel for nine-slicing (12-pixel borders)
  white.png  4x4 opaque white (tinted squares)
All pictures are our own, drawn here. Run from anywhere:
  /usr/bin/python3 tools/gen_demo_sheet.py
"""
import sys
import os
import plistlib

from PIL import Image, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTS = [os.path.join(ROOT, "resources", "demo"), os.path.join(ROOT, "tests", "data", "sprites")]
SIZE = (128, 128)


def hero():
    img = Image.new("RGBA", (26, 37), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle([3, 12, 22, 34], fill=(40, 120, 220, 255))      # body
    d.ellipse([5, 0, 20, 14], fill=(250, 210, 160, 255))        # head
    d.rectangle([9, 5, 11, 7], fill=(20, 20, 20, 255))          # eye
    d.rectangle([3, 34, 10, 36], fill=(60, 40, 20, 255))        # feet
    d.rectangle([15, 34, 22, 36], fill=(60, 40, 20, 255))
    return img


def arrow():
    # Points right; the top half is yellow and the bottom half red so that
    # every flip and rotation is visible.
    img = Image.new("RGBA", (40, 24), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 6, 27, 11], fill=(250, 220, 40, 255))
    d.rectangle([0, 12, 27, 17], fill=(220, 50, 40, 255))
    d.polygon([(28, 0), (39, 11), (28, 11)], fill=(250, 220, 40, 255))
    d.polygon([(28, 12), (39, 12), (28, 23)], fill=(220, 50, 40, 255))
    return img


def star_source():
    img = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    # Drawn off-centre so the trim offset is not zero.
    d.polygon([(14, 4), (17, 10), (23, 11), (18, 15), (20, 21), (14, 18), (8, 21), (10, 15), (4, 11), (11, 10)],
              fill=(255, 200, 0, 255))
    return img


def panel():
    img = Image.new("RGBA", (48, 48), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, 47, 47], fill=(30, 60, 30, 255))
    d.rectangle([4, 4, 43, 43], fill=(90, 170, 90, 255))
    d.rectangle([12, 12, 35, 35], fill=(140, 220, 140, 255))
    return img


def main():
    sheet = Image.new("RGBA", SIZE, (0, 0, 0, 0))
    frames = {}

    def place(name, picture, x, y, rotated=False, source=None, offset=(0, 0)):
        stored = picture.transpose(Image.Transpose.ROTATE_270) if rotated else picture
        sheet.paste(stored, (x, y))
        w, h = picture.size
        sw, sh = source if source else (w, h)
        frames[name] = {
            "frame": "{{%d,%d},{%d,%d}}" % (x, y, w, h),
            "offset": "{%d,%d}" % offset,
            "rotated": rotated,
            "sourceSize": "{%d,%d}" % (sw, sh),
        }

    place("hero.png", hero(), 0, 0)
    place("arrow.png", arrow(), 28, 0, rotated=True)
    src = star_source()
    left, top, right, bottom = src.getbbox()
    trimmed = src.crop((left, top, right, bottom))
    w, h = trimmed.size
    # Centre of the drawn part relative to the centre of the source, y up.
    off = (left + w / 2 - 16, 16 - (top + h / 2))
    place("star.png", trimmed, 56, 0, source=(32, 32), offset=(int(off[0]), int(off[1])))
    place("panel.png", panel(), 0, 44)
    place("white.png", Image.new("RGBA", (4, 4), (255, 255, 255, 255)), 56, 44)

    plist = {
        "frames": frames,
        "metadata": {"format": 2, "size": "{%d,%d}" % SIZE, "textureFileName": "sheet.png"},
    }
    for out in OUTS:
        os.makedirs(out, exist_ok=True)
        sheet.save(os.path.join(out, "sheet.png"))
        with open(os.path.join(out, "sheet.plist"), "wb") as f:
            plistlib.dump(plist, f)


if __name__ == "__main__":
    # With --check: whether the committed output is current (nothing is written).
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import check_generated
    check_generated.check_mode(__file__)
    main()
