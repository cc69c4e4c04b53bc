#!/usr/bin/python3
"""Draws the house ads the stand-in ad client shows: a banner in each of
the standard sizes it serves (728 x 90, 468 x 60, 320 x 50), an
interstitial, a rewarded-video card and the close button, into
resources/ads/. Deterministic: the same bytes on every run."""
import sys
import os
from PIL import Image, ImageDraw, ImageFont

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources', 'ads')
BOLD = '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf'

SKY_TOP, SKY_BOTTOM = (70, 150, 230), (170, 215, 250)
HILL, HILL_EDGE = (96, 170, 60), (60, 120, 40)
INK, GOLD, WHITE = (30, 30, 40), (255, 205, 40), (255, 255, 255)


def sky(draw, w, h):
    for y in range(h):
        t = y / max(1, h - 1)
        draw.line([(0, y), (w, y)], fill=tuple(int(a + (b - a) * t) for a, b in zip(SKY_TOP, SKY_BOTTOM)))


def hills(draw, w, h, base):
    points = [(0, h)]
    for x in range(0, w + 8, 8):
        y = base + int(0.08 * h * ((x * 7919) % 97) / 97) - int(0.12 * h * (1 + __import__('math').sin(x / w * 6.3)))
        points.append((x, y))
    points.append((w, h))
    draw.polygon(points, fill=HILL, outline=HILL_EDGE)


def truck(draw, cx, cy, s):
    draw.rounded_rectangle([cx - 60 * s, cy - 30 * s, cx + 50 * s, cy + 5 * s], radius=int(8 * s), fill=(220, 60, 50), outline=INK, width=max(2, int(3 * s)))
    draw.rounded_rectangle([cx - 10 * s, cy - 55 * s, cx + 35 * s, cy - 25 * s], radius=int(6 * s), fill=(220, 60, 50), outline=INK, width=max(2, int(3 * s)))
    draw.rectangle([cx - 2 * s, cy - 50 * s, cx + 28 * s, cy - 32 * s], fill=(180, 225, 250), outline=INK, width=max(1, int(2 * s)))
    for wx in (-38, 30):
        draw.ellipse([cx + (wx - 20) * s, cy - 8 * s, cx + (wx + 20) * s, cy + 32 * s], fill=(50, 50, 55), outline=INK, width=max(2, int(3 * s)))
        draw.ellipse([cx + (wx - 8) * s, cy + 4 * s, cx + (wx + 8) * s, cy + 20 * s], fill=(200, 200, 205))


def text(draw, xy, words, size, fill=WHITE, anchor='mm'):
    font = ImageFont.truetype(BOLD, size)
    draw.text(xy, words, font=font, fill=fill, anchor=anchor, stroke_width=max(2, size // 12), stroke_fill=INK)


BANNER_WORDS = ('More hills. More trucks. Play now!', 'More hills. Play now!', 'Play now!')


def banner(w, h):
    """A banner of one of the standard sizes the ad service serves: the truck
    at the left, the longest of the slogans that fits beside it."""
    image = Image.new('RGB', (w, h))
    draw = ImageDraw.Draw(image)
    sky(draw, w, h)
    hills(draw, w, h, int(h * 0.8))
    truck(draw, round(h * 70 / 90), round(h * 52 / 90), h / 128)
    size = h // 3
    room = w - round(h * 1.25) - 8
    font = ImageFont.truetype(BOLD, size)
    words = next((t for t in BANNER_WORDS if font.getlength(t) <= room), BANNER_WORDS[-1])
    text(draw, ((w + round(h * 0.8)) // 2, h // 2), words, size)
    draw.rectangle([0, 0, w - 1, h - 1], outline=INK, width=max(2, h // 30))
    return image


def card(title, subtitle):
    w, h = 720, 480
    image = Image.new('RGB', (w, h))
    draw = ImageDraw.Draw(image)
    sky(draw, w, h)
    hills(draw, w, h, int(h * 0.75))
    truck(draw, w // 2, int(h * 0.62), 2.0)
    text(draw, (w // 2, 80), title, 54, fill=GOLD)
    text(draw, (w // 2, 150), subtitle, 30)
    draw.rectangle([0, 0, w - 1, h - 1], outline=INK, width=6)
    return image


def close_button():
    size = 64
    image = Image.new('RGBA', (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.ellipse([2, 2, size - 3, size - 3], fill=(250, 250, 250, 255), outline=INK + (255,), width=4)
    for a, b in (((18, 18), (46, 46)), ((46, 18), (18, 46))):
        draw.line([a, b], fill=INK + (255,), width=7)
    return image


def main():
    os.makedirs(OUT, exist_ok=True)
    outputs = {
        'house_banner.png': banner(728, 90),
        'house_banner_468x60.png': banner(468, 60),
        'house_banner_320x50.png': banner(320, 50),
        'house_interstitial.png': card('GRAVEL HOPPERS', 'Seventy levels of hills to conquer'),
        'house_reward.png': card('WATCH & WIN', 'Stay to the end for your reward'),
        'house_close.png': close_button(),
    }
    for name, image in outputs.items():
        image.save(os.path.join(OUT, name), optimize=True)


if __name__ == '__main__':
    # With --check: whether the committed output is current (nothing is written).
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import check_generated
    check_generated.check_mode(__file__)
    main()
