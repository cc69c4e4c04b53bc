#!/usr/bin/python3
"""Prints the widget kit's built-in images as base64 PNG text:
the scroll bar's half circle (12 x 6) and body (12 x 1), and the page
indicator's dot (32 x 32, grey with alpha). The output is pasted into
tern/ui/BuiltinImages.cpp."""
import base64
import io
import math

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


if __name__ == "__main__":
    print("half circle:", png(half_circle()))
    print("body:", png(body()))
    print("dot:", png(dot()))
