#!/usr/bin/python3
"""Writes the statistics display's glyph strip into the engine as a PNG held in
a byte array (tern/base/generated/DirectorStatsImage.cpp), so that the overlay needs no
resource file.

The strip is 999 x 54 pixels, RGBA: white glyphs on a transparent background
for the characters '.' (46) to '~' (126) in order, one per 12-pixel cell from
x = 0, each within the top 32 rows. Drawn from DejaVu Sans Mono Bold
(fonts-dejavu-core).

    /usr/bin/python3 tools/gen_stats_image.py
    /usr/bin/python3 tools/gen_stats_image.py --check   # exit 1 when the committed file differs
"""
import sys
import io
import os

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"
OUT = os.path.join(ROOT, "tern", "base", "generated", "DirectorStatsImage.cpp")

WIDTH, HEIGHT = 999, 54
CELL_W, CELL_H = 12, 32
FIRST, LAST = 46, 126


def draw_strip():
    font = ImageFont.truetype(FONT, 19)
    ascent, descent = font.getmetrics()
    image = Image.new("RGBA", (WIDTH, HEIGHT), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    top = (CELL_H - (ascent + descent)) // 2
    for code in range(FIRST, LAST + 1):
        ch = chr(code)
        x = (code - FIRST) * CELL_W
        advance = font.getlength(ch)
        draw.text((x + (CELL_W - advance) / 2, top), ch, font=font, fill=(255, 255, 255, 255))
    # Keep every glyph inside its cell: nothing below the top 32 rows.
    for y in range(CELL_H, HEIGHT):
        for x in range(WIDTH):
            image.putpixel((x, y), (0, 0, 0, 0))
    return image


def main():
    buffer = io.BytesIO()
    draw_strip().save(buffer, format="PNG", optimize=True)
    data = buffer.getvalue()
    lines = []
    for i in range(0, len(data), 20):
        lines.append("    " + ", ".join("0x%02x" % b for b in data[i:i + 20]) + ",")
    with open(OUT, "w") as out:
        out.write("// Written by tools/gen_stats_image.py: the statistics display's glyph strip\n")
        out.write("// ('.' to '~', 12-pixel cells, 999 x 54 RGBA) as a PNG file.\n")
        out.write('#include "tern/base/DirectorStatsImage.h"\n\n')
        out.write("namespace tern {\n\n")
        out.write("const unsigned char kStatsImagePNG[] = {\n")
        out.write("\n".join(lines) + "\n};\n\n")
        out.write("const unsigned int kStatsImagePNGSize = sizeof(kStatsImagePNG);\n\n")
        out.write("} // namespace tern\n")
    print("%s: %d bytes of PNG" % (os.path.relpath(OUT, ROOT), len(data)))


if __name__ == "__main__":
    # With --check: whether the committed output is current (nothing is written).
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import check_generated
    check_generated.check_mode(__file__)
    main()
