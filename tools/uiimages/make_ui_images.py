#!/usr/bin/python3
"""Writes the widget kit's built-in images as base64 PNG text into
tern/ui/generated/BuiltinImages.cpp: the scroll bar's half circle (12 x 6)
and body (12 x 1), and the page indicator's dot (32 x 32, grey with alpha).

    /usr/bin/python3 tools/uiimages/make_ui_images.py
    /usr/bin/python3 tools/uiimages/make_ui_images.py --check   # exit 1 when the committed file differs
"""
import base64
import io
import os
import sys

from PIL import Image

HALF_CIRCLE_ALPHA = [
    [0, 0, 6, 110, 199, 243, 243, 199, 110, 6, 0, 0],
    [0, 27, 207, 255, 255, 255, 255, 255, 255, 207, 27, 0],
    [6, 207, 255, 255, 255, 255, 255, 255, 255, 255, 208, 7],
    [109, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 109],
    [199, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 199],
    [249, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 248],
]


def png(image):
    out = io.BytesIO()
    image.save(out, format="PNG", optimize=True)
    return base64.b64encode(out.getvalue()).decode()


def half_circle():
    image = Image.new("RGBA", (12, 6))
    for y, row in enumerate(HALF_CIRCLE_ALPHA):
        for x, a in enumerate(row):
            image.putpixel((x, y), (255, 255, 255, a))
    return image


def body():
    return Image.new("RGBA", (12, 1), (255, 255, 255, 255))


def dot():
    # A white disc filling the square, its rim anti-aliased by 4 x 4 supersampling.
    image = Image.new("LA", (32, 32))
    for y in range(32):
        for x in range(32):
            inside = 0
            for sy in range(4):
                for sx in range(4):
                    dx = x + (sx + 0.5) / 4 - 16
                    dy = y + (sy + 0.5) / 4 - 16
                    inside += dx * dx + dy * dy <= 16 * 16
            image.putpixel((x, y), (255, round(255 * inside / 16)))
    return image


ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "tern", "ui", "generated", "BuiltinImages.cpp")


def cpp_string(text, width=108):
    return "\n".join('    "%s"' % text[i:i + width] for i in range(0, len(text), width))


def main():
    images = [("kHalfCircleImage", half_circle()), ("kBodyImage", body()), ("kCircleImage", dot())]
    with open(OUT, "w") as out:
        out.write("// Written by tools/uiimages/make_ui_images.py: the widget kit's built-in\n")
        out.write("// images as base64 PNG text.\n")
        out.write('#include "tern/ui/BuiltinImages.h"\n\n')
        out.write("namespace tern::ui::builtin {\n\n")
        for name, image in images:
            out.write("const char* const %s =\n%s;\n\n" % (name, cpp_string(png(image))))
        out.write("} // namespace tern::ui::builtin\n")


if __name__ == "__main__":
    # With --check: whether the committed output is current (nothing is written).
    sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    import check_generated
    check_generated.check_mode(__file__)
    main()
