#!/usr/bin/python3
"""Writes the bitmap-font and character-map fixtures of the text tests and
the engine demo, drawn from DejaVu Sans Bold (fonts-dejavu-core):

    tests/data/text/bmfont.fnt + bmfont.png   AngelCode text .fnt, one page
    tests/data/text/charmap.png               16 x 16 cells, codes 48..111
    tests/data/text/charmap.plist             the same grid as a property list
    resources/fonts/demo-bmfont.*, demo-charmap.png   the same, for the engine demo

    /usr/bin/python3 tools/gen_text_fixtures.py
"""
import sys
import os

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def write_bmfont(out_dir, name, size=24, page=256):
    font = ImageFont.truetype(FONT, size)
    ascent, descent = font.getmetrics()
    line_height = ascent + descent
    image = Image.new("RGBA", (page, page), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    x, y, row = 1, 1, 0
    chars = []
    for code in range(32, 127):
        ch = chr(code)
        left, top, right, bottom = font.getbbox(ch)
        w, h = max(right - left, 0), max(bottom - top, 0)
        advance = int(round(font.getlength(ch)))
        if x + w + 1 > page:
            x, y, row = 1, y + row + 1, 0
        if w and h:
            draw.text((x - left, y - top), ch, font=font, fill=(255, 255, 255, 255))
        chars.append((code, x, y, w, h, left, top, advance))
        x += w + 1
        row = max(row, h)
    image.save(os.path.join(out_dir, name + ".png"))
    lines = [
        'info face="DejaVu Sans Bold" size=%d bold=1 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
        'padding=0,0,0,0 spacing=1,1' % size,
        "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0" % (line_height, ascent, page, page),
        'page id=0 file="%s.png"' % name,
        "chars count=%d" % len(chars),
    ]
    for code, cx, cy, w, h, left, top, advance in chars:
        lines.append("char id=%d   x=%d   y=%d   width=%d   height=%d   xoffset=%d   yoffset=%d   xadvance=%d"
                     "   page=0  chnl=15" % (code, cx, cy, w, h, left, top, advance))
    lines.append("kernings count=1")
    lines.append("kerning first=65  second=86  amount=-2")
    with open(os.path.join(out_dir, name + ".fnt"), "w") as f:
        f.write("\n".join(lines) + "\n")


def write_charmap(out_dir, name, cell=16, first=48, columns=16, rows=4):
    font = ImageFont.truetype(FONT, 14)
    image = Image.new("RGBA", (cell * columns, cell * rows), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    for i in range(columns * rows):
        ch = chr(first + i)
        col, row = i % columns, i // columns
        left, top, right, bottom = font.getbbox(ch)
        x = col * cell + (cell - (right - left)) // 2 - left
        y = row * cell + (cell - (bottom - top)) // 2 - top
        draw.text((x, y), ch, font=font, fill=(255, 255, 255, 255))
    image.save(os.path.join(out_dir, name + ".png"))
    with open(os.path.join(out_dir, name + ".plist"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
                '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
                '<plist version="1.0">\n<dict>\n'
                '  <key>textureFilename</key><string>%s.png</string>\n'
                '  <key>itemWidth</key><integer>%d</integer>\n'
                '  <key>itemHeight</key><integer>%d</integer>\n'
                '  <key>firstChar</key><integer>%d</integer>\n'
                '</dict>\n</plist>\n' % (name, cell, cell, first))


def main():
    tests = os.path.join(ROOT, "tests", "data", "text")
    demo = os.path.join(ROOT, "resources", "fonts")
    for out_dir in (tests, demo):
        os.makedirs(out_dir, exist_ok=True)
    write_bmfont(tests, "bmfont")
    write_charmap(tests, "charmap")
    write_bmfont(demo, "demo-bmfont")
    write_charmap(demo, "demo-charmap")


if __name__ == "__main__":
    # With --check: whether the committed output is current (nothing is written).
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import check_generated
    check_generated.check_mode(__file__)
    main()
