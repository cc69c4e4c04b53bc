"""The level's world: terrain textures, sky and parallax hills, trees, signs,
start and finish markers, pick-ups and particle textures."""
import math
import random

import cairo

from .registry import art
from .style import (OL, OUTLINE, EARTH, EARTH_DARK, EARTH_LIGHT, GRASS, GRASS_DARK, GRASS_LIGHT, SKY_LOW, SKY_TOP,
                    WOOD, WOOD_DARK, WOOD_LIGHT, GOLD, RED, WHITE, YELLOW, BLACK, GREEN, ORANGE, PINK, alpha,
                    circle, coin, darker, hexc, lighter, lit_fill, mix, outline, poly, rrect, set_c, shape,
                    smooth_closed, star_pts, text, vgrad)


def _wrapped(w, h, x, y, draw):
    """Draws at (x, y) and at its copies one tile away, so the texture repeats seamlessly."""
    for dx in (-w, 0, w):
        for dy in (-h, 0, h):
            draw(x + dx, y + dy)


def _pebble(ctx, x, y, rx, ry, c):
    c = mix(c, EARTH, 0.35)
    ctx.save()
    ctx.translate(x, y)
    ctx.scale(rx, ry)
    circle(ctx, 0, 0, 1)
    ctx.restore()
    set_c(ctx, darker(c, 0.45))
    ctx.fill()
    ctx.save()
    ctx.translate(x - 0.6, y - 0.8)
    ctx.scale(rx * 0.82, ry * 0.78)
    circle(ctx, 0, 0, 1)
    ctx.restore()
    ctx.set_source(vgrad(y - ry, y + ry, [(0, lighter(c, 0.35)), (1, c)]))
    ctx.fill()


def _earth(ctx, w, h, seed):
    """Tileable earth with strata, speckles and pebbles."""
    rnd = random.Random(seed)
    set_c(ctx, EARTH)
    ctx.rectangle(0, 0, w, h)
    ctx.fill()
    # soft strata
    for k in range(6):
        y0 = h * (k + 0.5) / 6
        ctx.move_to(0, y0)
        for i in range(33):
            x = w * i / 32.0
            ctx.line_to(x, y0 + 6 * math.sin(2 * math.pi * (x / w * 2 + k * 0.37)))
        set_c(ctx, alpha(EARTH_DARK if k % 2 else EARTH_LIGHT, 0.22))
        ctx.set_line_width(10)
        ctx.stroke()
    for _ in range(260):
        x, y, r = rnd.uniform(0, w), rnd.uniform(0, h), rnd.uniform(1.0, 2.6)
        c = alpha(EARTH_DARK if rnd.random() < 0.6 else EARTH_LIGHT, 0.55)

        def dot(xx, yy, r=r, c=c):
            circle(ctx, xx, yy, r)
            set_c(ctx, c)
            ctx.fill()
        _wrapped(w, h, x, y, dot)
    stone_cols = [hexc("b9a58e"), hexc("9a8a7a"), hexc("c7b299"), hexc("8c7a66")]
    for _ in range(9):
        x, y = rnd.uniform(0, w), rnd.uniform(0, h)
        rx, ry = rnd.uniform(4, 9), rnd.uniform(3, 6)
        c = rnd.choice(stone_cols)
        _wrapped(w, h, x, y, lambda xx, yy, rx=rx, ry=ry, c=c: _pebble(ctx, xx, yy, rx, ry, c))


@art("terrain2.png")
def terrain_fill(ctx, w, h, lang):
    _earth(ctx, w, h, 2)


@art("terrain1.png")
def terrain_edge(ctx, w, h, lang):
    """The 32-pixel band along the surface: the top 4 rows stand above the
    surface line (grass tips), the rest lies under it. Only the top 32 rows of
    this square texture are ever shown; the rest continues the earth."""
    ctx.save()
    ctx.rectangle(0, 20, w, h - 20)
    ctx.clip()
    _earth(ctx, w, h, 1)
    ctx.restore()
    # dark soil line under the turf, fading into the earth
    ctx.rectangle(0, 14, w, 12)
    ctx.set_source(vgrad(14, 26, [(0, alpha(EARTH_DARK, 1)), (1, alpha(EARTH, 0.0))]))
    ctx.fill()
    # turf with a wavy lower edge (period divides the width)
    ctx.move_to(0, 4)
    for i in range(65):
        x = w * i / 64.0
        ctx.line_to(x, 16 + 2.5 * math.sin(2 * math.pi * x / w * 8) + 1.5 * math.sin(2 * math.pi * x / w * 13))
    ctx.line_to(w, 4)
    ctx.close_path()
    ctx.set_source(vgrad(4, 18, [(0, GRASS_LIGHT), (0.45, GRASS), (1, GRASS_DARK)]))
    ctx.fill()
    # blades poking above the surface line (rows 0..4) and texture in the turf
    rnd = random.Random(7)
    for _ in range(150):
        x = rnd.uniform(0, w)
        top = rnd.uniform(0.0, 4.5)
        lean = rnd.uniform(-3, 3)
        c = GRASS_LIGHT if rnd.random() < 0.5 else GRASS

        def blade(xx, yy, top=top, lean=lean, c=c):
            poly(ctx, [(xx - 2.2, 9), (xx + lean, top), (xx + 2.2, 9)])
            set_c(ctx, c)
            ctx.fill()
        for dx in (-w, 0, w):
            blade(x + dx, 0)
    for _ in range(120):
        x, y = rnd.uniform(0, w), rnd.uniform(7, 14)
        for dx in (-w, 0, w):
            ctx.move_to(x + dx, y)
            ctx.line_to(x + dx + rnd.uniform(-2, 2), y - 3)
        set_c(ctx, alpha(GRASS_DARK, 0.6))
        ctx.set_line_width(1.2)
        ctx.stroke()
    # a thin light rim on the very top of the turf (light from above)
    ctx.rectangle(0, 4, w, 2)
    set_c(ctx, alpha(lighter(GRASS_LIGHT, 0.4), 0.7))
    ctx.fill()


# ----------------------------------------------------------------- sky and hills
def _sky(ctx, w, h, sun=True):
    ctx.rectangle(0, 0, w, h)
    ctx.set_source(vgrad(0, h, [(0, SKY_TOP), (0.75, SKY_LOW), (1, lighter(SKY_LOW, 0.3))]))
    ctx.fill()
    if sun:
        sx, sy = w * 0.14, h * 0.16
        g = cairo.RadialGradient(sx, sy, 0, sx, sy, h * 0.45)
        g.add_color_stop_rgba(0, 1, 1, 0.9, 0.85)
        g.add_color_stop_rgba(0.2, 1, 0.98, 0.8, 0.35)
        g.add_color_stop_rgba(1, 1, 1, 1, 0)
        ctx.set_source(g)
        ctx.rectangle(0, 0, w, h)
        ctx.fill()
        # rays
        ctx.save()
        ctx.translate(sx, sy)
        for k in range(12):
            ctx.save()
            ctx.rotate(k * math.pi / 6 + 0.12)
            poly(ctx, [(0, 0), (h, -h * 0.06), (h, h * 0.06)])
            ctx.restore()
        ctx.set_source(cairo.RadialGradient(0, 0, 0, 0, 0, h))
        g2 = cairo.RadialGradient(0, 0, h * 0.05, 0, 0, h * 0.8)
        g2.add_color_stop_rgba(0, 1, 1, 0.9, 0.22)
        g2.add_color_stop_rgba(1, 1, 1, 1, 0)
        ctx.set_source(g2)
        ctx.fill()
        ctx.restore()
        circle(ctx, sx, sy, 46)
        ctx.set_source(vgrad(sy - 46, sy + 46, [(0, hexc("fff9c8")), (1, hexc("ffd54a"))]))
        ctx.fill_preserve()
        set_c(ctx, alpha(hexc("ffb52e"), 0.8))
        ctx.set_line_width(4)
        ctx.stroke()


def cloud_shape(ctx, x, y, w, h, puffs, shade=True, a=1.0):
    """A cartoon cloud: overlapping puffs on a flat-ish base, outlined, shaded low right."""
    def path():
        for px, py, r in puffs:
            circle(ctx, x + px * w, y + py * h, r * h)
        rrect(ctx, x + 0.08 * w, y + 0.55 * h, 0.84 * w, 0.38 * h, 0.19 * h)
    ctx.save()
    ctx.push_group()
    path()
    set_c(ctx, alpha(hexc("6a9cc8"), 1))
    ctx.set_line_width(OL * 2)
    ctx.stroke()
    path()
    ctx.set_source(vgrad(y, y + h, [(0, WHITE), (0.6, hexc("f4fbff")), (1, hexc("cfe3f4"))]))
    ctx.fill()
    if shade:
        ctx.save()
        path()
        ctx.clip()
        for px, py, r in puffs:
            circle(ctx, x + px * w + r * h * 0.25, y + py * h + r * h * 0.35, r * h * 0.9)
        set_c(ctx, alpha(hexc("b9d4ea"), 0.0))
        ctx.fill()
        ctx.restore()
    ctx.pop_group_to_source()
    ctx.paint_with_alpha(a)
    ctx.restore()


@art("background_game.png")
def background_game(ctx, w, h, lang):
    _sky(ctx, w, h)
    # far clouds, pale
    for cx, cy, cw, ch in ((0.45, 0.12, 220, 80), (0.78, 0.2, 260, 90), (0.95, 0.08, 160, 60), (0.3, 0.3, 150, 55)):
        cloud_shape(ctx, w * cx - cw / 2, h * cy, cw, ch,
                    [(0.25, 0.55, 0.35), (0.45, 0.35, 0.45), (0.7, 0.5, 0.38)], a=0.45)
    # far mountains, hazy
    _ridge(ctx, w, h, h * 0.5, 90, [(2, 0.5, 0.0), (5, 0.25, 1.3), (11, 0.1, 0.4)], hexc("9cc3de"), outline_a=0.0)
    # snow caps suggestion
    _ridge(ctx, w, h, h * 0.6, 60, [(3, 0.5, 2.0), (7, 0.3, 0.1)], hexc("8cb8d6"), outline_a=0.0)


def _ridge_y(x, w, base, amp, waves):
    y = base
    for k, a, ph in waves:
        y -= amp * a * math.sin(2 * math.pi * k * x / w + ph)
    return y


def _ridge(ctx, w, h, base, amp, waves, col, outline_a=1.0, top_light=True):
    ctx.move_to(0, h)
    n = 128
    for i in range(n + 1):
        x = w * i / n
        ctx.line_to(x, _ridge_y(x, w, base, amp, waves))
    ctx.line_to(w, h)
    ctx.close_path()
    path = ctx.copy_path()
    ctx.set_source(vgrad(base - amp, h, [(0, lighter(col, 0.15)), (1, darker(col, 0.12))]))
    ctx.fill()
    if outline_a:
        ctx.new_path()
        for i in range(n + 1):
            x = w * i / n
            (ctx.move_to if i == 0 else ctx.line_to)(x, _ridge_y(x, w, base, amp, waves))
        set_c(ctx, alpha(OUTLINE, outline_a))
        ctx.set_line_width(OL)
        ctx.stroke()
        if top_light:
            for i in range(n + 1):
                x = w * i / n
                (ctx.move_to if i == 0 else ctx.line_to)(x, _ridge_y(x, w, base, amp, waves) + 5)
            set_c(ctx, alpha(WHITE, 0.3))
            ctx.set_line_width(3)
            ctx.stroke()


def _round_tree(ctx, x, y, r, col, trunk=True):
    if trunk:
        rrect(ctx, x - r * 0.15, y - r * 0.2, r * 0.3, r * 1.0, 2)
        set_c(ctx, WOOD_DARK)
        ctx.fill_preserve()
        set_c(ctx, alpha(OUTLINE, 0.7))
        ctx.set_line_width(2)
        ctx.stroke()
    circle(ctx, x, y - r * 0.5, r)
    set_c(ctx, alpha(OUTLINE, 0.7))
    ctx.set_line_width(3)
    ctx.stroke_preserve()
    ctx.set_source(vgrad(y - r * 1.5, y + r * 0.5, [(0, lighter(col, 0.25)), (1, darker(col, 0.15))]))
    ctx.fill()


@art("foreground_game_0.png")
def foreground0(ctx, w, h, lang):
    """Distant hills, repeating every 1024 pixels; the upper part is clear sky."""
    waves = [(1, 0.45, 0.3), (3, 0.35, 1.1), (5, 0.18, 2.0), (9, 0.06, 0.7)]
    col = hexc("7fbf6a")
    # a few far trees on the crests
    for i in range(14):
        x = (i * 73 + 20) % w
        y = _ridge_y(x, w, h * 0.56, 80, waves) + 6
        for dx in (-w, 0, w):
            _round_tree(ctx, x + dx, y, 12 + (i % 3) * 3, hexc("5fa352"))
    _ridge(ctx, w, h, h * 0.56, 80, waves, col, outline_a=0.55)
    # fields
    for i in range(6):
        x = (i * 171 + 40) % w
        y = h * 0.78 + (i % 3) * 22
        ctx.save()
        ctx.translate(x, y)
        ctx.scale(3.2, 1)
        circle(ctx, 0, 0, 18)
        ctx.restore()
        set_c(ctx, alpha(hexc("a8d67a"), 0.5))
        ctx.fill()


@art("foreground_game_1.png")
def foreground1(ctx, w, h, lang):
    """Near hills with bushes, repeating every 1024 pixels."""
    waves = [(2, 0.5, 0.9), (4, 0.3, 0.2), (7, 0.15, 1.7)]
    base, amp = h * 0.55, 56
    for i in range(10):
        x = (i * 103 + 50) % w
        y = _ridge_y(x, w, base, amp, waves) + 8
        for dx in (-w, 0, w):
            _round_tree(ctx, x + dx, y, 16 + (i * 7) % 9, hexc("3f9a3c"))
    _ridge(ctx, w, h, base, amp, waves, hexc("56ab45"), outline_a=0.8)
    for i in range(9):
        x = (i * 117 + 10) % w
        y = _ridge_y(x, w, base, amp, waves) + 30 + (i % 4) * 14
        for dx in (-w, 0, w):
            circle(ctx, x + dx, y, 10)
            circle(ctx, x + dx + 12, y + 2, 8)
            set_c(ctx, alpha(hexc("3d8a34"), 0.55))
            ctx.fill()


# ----------------------------------------------------------------- trees
def _trunk(ctx, x, ybase, ytop, wb, wt, col=WOOD_DARK):
    def p():
        ctx.move_to(x - wb / 2, ybase)
        ctx.curve_to(x - wb * 0.35, ybase - (ybase - ytop) * 0.4, x - wt / 2, ytop + 10, x - wt / 2, ytop)
        ctx.line_to(x + wt / 2, ytop)
        ctx.curve_to(x + wt / 2, ytop + 10, x + wb * 0.35, ybase - (ybase - ytop) * 0.4, x + wb / 2, ybase)
        ctx.close_path()
    shape(ctx, p, col, ytop, ybase, 0.2)
    # bark lines
    for k in range(3):
        yy = ytop + (ybase - ytop) * (0.3 + 0.22 * k)
        ctx.move_to(x - wt * 0.2, yy)
        ctx.line_to(x + wt * 0.05, yy + 6)
    set_c(ctx, alpha(darker(col, 0.4), 0.7))
    ctx.set_line_width(2)
    ctx.stroke()


def _tuft(ctx, x, y, w):
    """Grass around a base; the lower part goes under the ground line."""
    pts = [(x - w / 2, y + 8)]
    n = 7
    for i in range(n):
        xx = x - w / 2 + w * (i + 0.5) / n
        pts.append((xx - 3, y + 2))
        pts.append((xx + (i % 3 - 1) * 2, y - 9 - (i % 2) * 5))
        pts.append((xx + 3, y + 2))
    pts.append((x + w / 2, y + 8))
    shape(ctx, lambda: poly(ctx, pts), GRASS, y - 14, y + 8, 0.3)


def _blob_canopy(ctx, puffs, col, y0, y1, dots=None):
    def p():
        for px, py, r in puffs:
            circle(ctx, px, py, r)
    p()
    outline(ctx, OL * 2)
    p()
    ctx.set_source(vgrad(y0, y1, [(0, lighter(col, 0.3)), (0.55, col), (1, darker(col, 0.22))]))
    ctx.fill()
    # light from the upper left on each puff
    for px, py, r in puffs:
        circle(ctx, px - r * 0.28, py - r * 0.3, r * 0.45)
    set_c(ctx, alpha(WHITE, 0.13))
    ctx.fill()
    if dots:
        for dx, dy, r, c in dots:
            circle(ctx, dx, dy, r + 1.5)
            set_c(ctx, OUTLINE)
            ctx.fill()
            circle(ctx, dx, dy, r)
            ctx.set_source(vgrad(dy - r, dy + r, [(0, lighter(c, 0.4)), (1, c)]))
            ctx.fill()


def _pine(ctx, cx, ybase, h, w, col, snow=False, tiers=4):
    top = ybase - h
    for k in range(tiers):
        t0 = top + (h * 0.78) * k / tiers
        t1 = top + (h * 0.78) * (k + 1.35) / tiers
        half = w / 2 * (0.45 + 0.55 * (k + 1) / tiers)
        pts = [(cx, t0), (cx + half, t1), (cx + half * 0.35, t1 - 6), (cx, t1 - 2), (cx - half * 0.35, t1 - 6),
               (cx - half, t1)]
        shape(ctx, lambda pts=pts: poly(ctx, pts), col, t0, t1, 0.3)
        if snow:
            sp = [(cx, t0), (cx + half * 0.55, t0 + (t1 - t0) * 0.55), (cx + half * 0.2, t0 + (t1 - t0) * 0.45),
                  (cx, t0 + (t1 - t0) * 0.55), (cx - half * 0.25, t0 + (t1 - t0) * 0.42),
                  (cx - half * 0.55, t0 + (t1 - t0) * 0.55)]
            poly(ctx, sp)
            set_c(ctx, hexc("f4fbff"))
            ctx.fill()


def _tree(kind):
    def fn(ctx, w, h, lang):
        cx, gy = w / 2.0, h * 0.9  # the anchor (0.5, 0.1): ground line
        if kind == "oak":
            _trunk(ctx, cx, gy + 6, h * 0.45, 34, 20)
            _blob_canopy(ctx, [(cx - 50, h * 0.38, 46), (cx + 48, h * 0.36, 48), (cx, h * 0.24, 58),
                               (cx - 20, h * 0.44, 40), (cx + 20, h * 0.46, 38)], GRASS, h * 0.05, h * 0.6)
        elif kind == "bush":
            _trunk(ctx, cx, gy + 6, h * 0.55, 24, 16)
            _blob_canopy(ctx, [(cx - 34, h * 0.48, 34), (cx + 34, h * 0.46, 36), (cx, h * 0.3, 44)],
                         hexc("4fae3d"), h * 0.1, h * 0.7,
                         dots=[(cx - 30, h * 0.45, 5, RED), (cx + 22, h * 0.32, 5, RED), (cx + 38, h * 0.52, 5, RED),
                               (cx - 8, h * 0.2, 5, RED)])
        elif kind == "pine":
            _trunk(ctx, cx, gy + 6, h * 0.7, 18, 12)
            _pine(ctx, cx, gy - 12, h * 0.86, w * 0.95, hexc("2f8a4a"))
        elif kind == "snowpine":
            _trunk(ctx, cx, gy + 6, h * 0.72, 18, 12)
            _pine(ctx, cx, gy - 14, h * 0.86, w * 0.95, hexc("2e7d5c"), snow=True, tiers=5)
        elif kind == "poplar":
            _trunk(ctx, cx, gy + 6, h * 0.6, 18, 12)
            def p():
                ctx.save()
                ctx.translate(cx, h * 0.42)
                ctx.scale(w * 0.42, h * 0.4)
                circle(ctx, 0, 0, 1)
                ctx.restore()
            shape(ctx, p, hexc("58b547"), h * 0.02, h * 0.82, 0.3)
            for k in range(4):
                ctx.move_to(cx - 14 + k * 9, h * 0.2 + k * 18)
                ctx.curve_to(cx - 6 + k * 9, h * 0.25 + k * 18, cx - 8 + k * 9, h * 0.35 + k * 18,
                             cx - 2 + k * 9, h * 0.4 + k * 18)
            set_c(ctx, alpha(GRASS_DARK, 0.6))
            ctx.set_line_width(2.5)
            ctx.stroke()
        elif kind == "palm":
            ctx.move_to(cx + 8, gy + 6)
            ctx.curve_to(cx + 16, h * 0.6, cx - 4, h * 0.4, cx - 14, h * 0.26)
            set_c(ctx, OUTLINE)
            ctx.set_line_width(26)
            ctx.stroke()
            ctx.move_to(cx + 8, gy + 6)
            ctx.curve_to(cx + 16, h * 0.6, cx - 4, h * 0.4, cx - 14, h * 0.26)
            set_c(ctx, hexc("b88a55"))
            ctx.set_line_width(18)
            ctx.stroke()
            for k in range(7):
                yy = h * 0.34 + k * h * 0.075
                ctx.move_to(cx - 6 - k * 0.5, yy)
                ctx.line_to(cx + 10 - k * 0.5, yy + 4)
            set_c(ctx, alpha(WOOD_DARK, 0.8))
            ctx.set_line_width(2.5)
            ctx.stroke()
            tx, ty = cx - 14, h * 0.26
            for ang, ln in ((-160, 90), (-125, 80), (-60, 80), (-20, 92), (15, 80), (160, 76), (-90, 60)):
                a = math.radians(ang)
                ex, ey = tx + math.cos(a) * ln, ty + math.sin(a) * ln * 0.7 + 20
                mx, my = tx + math.cos(a) * ln * 0.5, ty + math.sin(a) * ln * 0.5 - 14
                def leaf(ex=ex, ey=ey, mx=mx, my=my):
                    ctx.move_to(tx, ty)
                    ctx.curve_to(mx, my - 12, ex, ey - 8, ex, ey)
                    ctx.curve_to(ex - 6, ey - 2, mx, my + 10, tx, ty + 4)
                    ctx.close_path()
                shape(ctx, leaf, hexc("49b03c"), ty - 40, ty + 40, 0.3)
            for dx in (-6, 6, 0):
                circle(ctx, tx + dx, ty + 8 + abs(dx) * 0.3, 7)
                set_c(ctx, OUTLINE)
                ctx.fill()
                circle(ctx, tx + dx, ty + 8 + abs(dx) * 0.3, 5)
                set_c(ctx, hexc("8a5a2a"))
                ctx.fill()
        elif kind == "birch":
            _trunk(ctx, cx, gy + 6, h * 0.35, 20, 14, col=hexc("f0ece2"))
            for k in range(6):
                yy = h * 0.42 + k * h * 0.075
                rrect(ctx, cx - 6 + (k % 2) * 4, yy, 8, 3, 1.5)
            set_c(ctx, hexc("3a3a3a"))
            ctx.fill()
            _blob_canopy(ctx, [(cx - 30, h * 0.3, 34), (cx + 28, h * 0.28, 34), (cx, h * 0.17, 40),
                               (cx, h * 0.36, 30)], hexc("9ccf3c"), h * 0.02, h * 0.5)
        elif kind == "autumn":
            _trunk(ctx, cx, gy + 6, h * 0.45, 32, 18)
            _blob_canopy(ctx, [(cx - 50, h * 0.38, 42), (cx + 50, h * 0.38, 44), (cx, h * 0.24, 56),
                               (cx - 10, h * 0.45, 40)], ORANGE, h * 0.05, h * 0.6,
                         dots=[(cx - 40, h * 0.3, 6, RED), (cx + 36, h * 0.44, 6, hexc("ffd83a")),
                               (cx + 10, h * 0.18, 6, RED)])
        elif kind == "cherry":
            _trunk(ctx, cx, gy + 6, h * 0.45, 30, 18, col=hexc("7a4a3a"))
            _blob_canopy(ctx, [(cx - 46, h * 0.36, 40), (cx + 44, h * 0.34, 42), (cx, h * 0.22, 50)],
                         hexc("f7a9c8"), h * 0.02, h * 0.55,
                         dots=[(cx - 30, h * 0.3, 4, WHITE), (cx + 20, h * 0.2, 4, WHITE), (cx + 40, h * 0.4, 4, WHITE),
                               (cx - 6, h * 0.4, 4, WHITE), (cx - 52, h * 0.42, 4, WHITE)])
        elif kind == "dead":
            branches = [((cx, gy + 6), (cx + 2, h * 0.3), 16), ((cx + 1, h * 0.55), (cx - 50, h * 0.3), 9),
                        ((cx - 30, h * 0.4), (cx - 54, h * 0.42), 5), ((cx + 1, h * 0.45), (cx + 52, h * 0.22), 9),
                        ((cx + 30, h * 0.32), (cx + 60, h * 0.36), 5), ((cx + 2, h * 0.3), (cx - 16, h * 0.1), 7),
                        ((cx + 2, h * 0.34), (cx + 18, h * 0.12), 6)]
            for col, extra in ((OUTLINE, OL * 2), (hexc("8a6a4f"), 0)):
                for (x0, y0), (x1, y1), wd in branches:
                    ctx.move_to(x0, y0)
                    ctx.curve_to(x0, (y0 + y1) / 2, (x0 + x1) / 2, y1 + 10, x1, y1)
                    set_c(ctx, col)
                    ctx.set_line_width(wd + extra)
                    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
                    ctx.stroke()
        elif kind == "cactus":
            def arm(x0, y0, x1, y1, wd):
                ctx.move_to(x0, y0)
                ctx.line_to(x1, y0)
                ctx.line_to(x1, y1)
            for col, extra in ((OUTLINE, OL * 2), (hexc("4caf50"), 0)):
                set_c(ctx, col)
                ctx.set_line_cap(cairo.LINE_CAP_ROUND)
                ctx.set_line_join(cairo.LINE_JOIN_ROUND)
                ctx.move_to(cx, gy + 6)
                ctx.line_to(cx, h * 0.12)
                ctx.set_line_width(30 + extra)
                ctx.stroke()
                arm(cx, h * 0.55, cx - 34, h * 0.3, 0)
                ctx.set_line_width(18 + extra)
                ctx.stroke()
                arm(cx, h * 0.45, cx + 34, h * 0.25, 0)
                ctx.set_line_width(18 + extra)
                ctx.stroke()
            for x in (cx - 5, cx + 6):
                ctx.move_to(x, h * 0.14)
                ctx.line_to(x, gy)
            set_c(ctx, alpha(hexc("2e7d32"), 0.7))
            ctx.set_line_width(2)
            ctx.stroke()
            for fx, fy in ((cx - 34, h * 0.28), (cx + 2, h * 0.1)):
                poly(ctx, star_pts(fx, fy, 9, 4, 5))
                set_c(ctx, PINK)
                ctx.fill()
        elif kind == "apple":
            _trunk(ctx, cx, gy + 6, h * 0.45, 30, 18)
            _blob_canopy(ctx, [(cx - 48, h * 0.36, 44), (cx + 48, h * 0.36, 44), (cx, h * 0.22, 56),
                               (cx, h * 0.42, 40)], hexc("4fb340"), h * 0.02, h * 0.6,
                         dots=[(cx - 50, h * 0.36, 7, RED), (cx + 30, h * 0.24, 7, RED), (cx + 52, h * 0.42, 7, RED),
                               (cx - 16, h * 0.2, 7, RED), (cx + 4, h * 0.44, 7, RED)])
        elif kind == "shrub":
            _blob_canopy(ctx, [(cx - 46, h * 0.62, 36), (cx + 44, h * 0.6, 38), (cx, h * 0.45, 48),
                               (cx - 20, h * 0.7, 32), (cx + 24, h * 0.72, 30)], hexc("5cb84a"), h * 0.1, h * 0.95,
                         dots=[(cx - 24, h * 0.44, 5, hexc("ffe14a")), (cx + 30, h * 0.5, 5, WHITE),
                               (cx + 4, h * 0.64, 5, hexc("ffe14a"))])
        elif kind == "cypress":
            _trunk(ctx, cx, gy + 6, h * 0.78, 16, 10)
            def p():
                ctx.move_to(cx, h * 0.03)
                ctx.curve_to(cx + w * 0.45, h * 0.25, cx + w * 0.42, h * 0.6, cx + 6, h * 0.82)
                ctx.line_to(cx - 6, h * 0.82)
                ctx.curve_to(cx - w * 0.42, h * 0.6, cx - w * 0.45, h * 0.25, cx, h * 0.03)
                ctx.close_path()
            shape(ctx, p, hexc("2f7d3f"), 0, h * 0.82, 0.3)
        elif kind == "acacia":
            _trunk(ctx, cx, gy + 6, h * 0.4, 22, 14)
            for sx in (-1, 1):
                ctx.move_to(cx, h * 0.55)
                ctx.line_to(cx + sx * 50, h * 0.3)
                set_c(ctx, OUTLINE)
                ctx.set_line_width(14)
                ctx.stroke()
                ctx.move_to(cx, h * 0.55)
                ctx.line_to(cx + sx * 50, h * 0.3)
                set_c(ctx, WOOD_DARK)
                ctx.set_line_width(7)
                ctx.stroke()
            def p():
                ctx.save()
                ctx.translate(cx, h * 0.25)
                ctx.scale(w * 0.46, h * 0.13)
                circle(ctx, 0, 0, 1)
                ctx.restore()
            shape(ctx, p, hexc("7fb33a"), h * 0.1, h * 0.38, 0.3)
        elif kind == "lime":
            _trunk(ctx, cx, gy + 6, h * 0.5, 24, 16)
            _blob_canopy(ctx, [(cx, h * 0.33, 58), (cx - 30, h * 0.42, 38), (cx + 30, h * 0.42, 38)],
                         hexc("6cc04a"), h * 0.02, h * 0.62,
                         dots=[(cx - 30, h * 0.3, 6, ORANGE), (cx + 26, h * 0.24, 6, ORANGE),
                               (cx + 8, h * 0.46, 6, ORANGE)])
        _tuft(ctx, cx, gy, min(w * 0.6, 90))
    return fn


TREE_KINDS = ["oak", "bush", "pine", "poplar", "palm", "birch", "autumn", "cherry", "dead", "cactus", "snowpine",
              "apple", "shrub", "cypress", "acacia", "lime"]
for _k, _kind in enumerate(TREE_KINDS):
    art("tree%d.png" % (_k + 1))(_tree(_kind))


# ----------------------------------------------------------------- signs and markers
def _post(ctx, x, ytop, ybase, wd=14):
    shape(ctx, lambda: rrect(ctx, x - wd / 2, ytop, wd, ybase - ytop, 3), WOOD_DARK, ytop, ybase, 0.2)


def _board(ctx, x, y, w, h, col=WOOD):
    shape(ctx, lambda: rrect(ctx, x, y, w, h, 8), col, y, y + h, 0.25)
    for k in range(1, 3):
        ctx.move_to(x + 6, y + h * k / 3)
        ctx.line_to(x + w - 6, y + h * k / 3)
    set_c(ctx, alpha(darker(col, 0.3), 0.6))
    ctx.set_line_width(2)
    ctx.stroke()
    for nx in (x + 10, x + w - 10):
        circle(ctx, nx, y + h / 2, 3)
        set_c(ctx, darker(col, 0.5))
        ctx.fill()


def _sign(k):
    def fn(ctx, w, h, lang):
        cx, gy = w / 2.0, h * 0.8  # anchor (0.5, 0.2): ground line
        _post(ctx, cx, h * 0.3, h - 4)
        if k == 1:  # arrow to the right
            pts = [(8, h * 0.12), (w - 36, h * 0.12), (w - 36, h * 0.04), (w - 4, h * 0.24), (w - 36, h * 0.44),
                   (w - 36, h * 0.36), (8, h * 0.36)]
            shape(ctx, lambda: poly(ctx, pts), WOOD, h * 0.04, h * 0.44, 0.25)
            poly(ctx, [(24, h * 0.2), (w - 44, h * 0.2), (w - 44, h * 0.15), (w - 22, h * 0.24), (w - 44, h * 0.33),
                       (w - 44, h * 0.28), (24, h * 0.28)])
            set_c(ctx, WHITE)
            ctx.fill()
        elif k == 2:  # warning triangle
            pts = [(cx, 6), (w - 8, h * 0.48), (8, h * 0.48)]
            shape(ctx, lambda: poly(ctx, pts), YELLOW, 0, h * 0.5, 0.25)
            poly(ctx, [(cx, 22), (w - 24, h * 0.44), (24, h * 0.44)])
            set_c(ctx, OUTLINE)
            ctx.set_line_width(3)
            ctx.stroke()
            text(ctx, "!", cx, h * 0.32, 44, BLACK, ol=0, shadow=False)
        elif k == 3:  # steep hill
            rrect(ctx, 8, 6, w - 16, w - 16, 10)
            pass
            shape(ctx, lambda: rrect(ctx, 10, 8, w - 20, w - 20, 12), YELLOW, 8, w - 12, 0.25)
            poly(ctx, [(22, w - 26), (w - 22, w - 26), (w - 22, 30)])
            set_c(ctx, BLACK)
            ctx.fill()
            text(ctx, "%", w * 0.62, w * 0.62, 22, YELLOW, ol=0, shadow=False)
        elif k == 4:  # chevrons
            _board(ctx, 6, h * 0.1, w - 12, h * 0.3, col=YELLOW)
            for i in range(3):
                x0 = 22 + i * (w - 44) / 3.0
                poly(ctx, [(x0, h * 0.14), (x0 + 14, h * 0.14), (x0 + 30, h * 0.25), (x0 + 14, h * 0.36), (x0, h * 0.36),
                           (x0 + 16, h * 0.25)])
                set_c(ctx, BLACK)
                ctx.fill()
        elif k == 5:  # bumps ahead
            pts = [(cx, 6), (w - 8, w / 2.0), (cx, w - 6), (8, w / 2.0)]
            shape(ctx, lambda: poly(ctx, pts), ORANGE, 0, w, 0.25)
            ctx.move_to(26, w * 0.6)
            ctx.curve_to(36, w * 0.36, 46, w * 0.36, 54, w * 0.6)
            ctx.curve_to(62, w * 0.36, 72, w * 0.36, w - 26, w * 0.6)
            set_c(ctx, BLACK)
            ctx.set_line_width(6)
            ctx.stroke()
        _tuft(ctx, cx, gy, 60)
    return fn


for _k in range(1, 6):
    art("sign%d.png" % _k)(_sign(_k))


@art("go.png")
def start_flag(ctx, w, h, lang):
    """Anchored at its lower left: the pole stands at the left edge."""
    px = 14
    shape(ctx, lambda: rrect(ctx, px - 6, 8, 12, h - 10, 4), hexc("dfe6ec"), 8, h, 0.3)
    circle(ctx, px, 10, 9)
    fill = GOLD
    set_c(ctx, OUTLINE)
    ctx.fill()
    circle(ctx, px, 10, 6)
    set_c(ctx, fill)
    ctx.fill()
    def flag():
        ctx.move_to(px + 6, 24)
        ctx.curve_to(px + 50, 10, px + 80, 40, w - 6, 26)
        ctx.line_to(w - 10, 100)
        ctx.curve_to(px + 80, 114, px + 50, 86, px + 6, 100)
        ctx.close_path()
    shape(ctx, flag, GREEN, 20, 110, 0.3)
    text(ctx, "GO!", (px + w) / 2 + 2, 62, 40, WHITE, max_w=w - px - 28)


@art("dest.png")
def finish_arch(ctx, w, h, lang):
    """Anchored at its lower right; the truck drives under the banner."""
    pw = 22
    for x in (14, w - 14 - pw):
        shape(ctx, lambda x=x: rrect(ctx, x, 40, pw, h - 40, 5), hexc("e7edf2"), 40, h, 0.3)
        for k in range(6):
            ctx.rectangle(x + 2, 60 + k * 34, pw - 4, 14)
        set_c(ctx, RED)
        ctx.fill()
    by, bh = 24, 56
    shape(ctx, lambda: rrect(ctx, 4, by, w - 8, bh, 10), WHITE, by, by + bh, 0.1)
    ctx.save()
    rrect(ctx, 8, by + 4, w - 16, bh - 8, 7)
    ctx.clip()
    sq = 16
    for i in range(int(w / sq) + 1):
        for j in range(4):
            if (i + j) % 2 == 0:
                ctx.rectangle(8 + i * sq, by + 4 + j * sq, sq, sq)
    set_c(ctx, BLACK)
    ctx.fill()
    ctx.restore()
    rrect(ctx, 4, by, w - 8, bh, 10)
    set_c(ctx, OUTLINE)
    ctx.set_line_width(OL)
    ctx.stroke()
    # flags on top
    for x in (24, w - 24):
        ctx.move_to(x, by)
        ctx.line_to(x, 4)
        set_c(ctx, OUTLINE)
        ctx.set_line_width(4)
        ctx.stroke()
        poly(ctx, [(x, 4), (x + 20, 10), (x, 18)])
        set_c(ctx, RED)
        ctx.fill_preserve()
        set_c(ctx, OUTLINE)
        ctx.set_line_width(2)
        ctx.stroke()


@art("stop.png")
def stop_sign(ctx, w, h, lang):
    cx = w / 2.0
    _post(ctx, cx, w * 0.6, h)
    r = w / 2.0 - 5
    pts = [(cx + r * math.cos(math.radians(22.5 + 45 * i)), r + 5 + r * math.sin(math.radians(22.5 + 45 * i)))
           for i in range(8)]
    shape(ctx, lambda: poly(ctx, pts), RED, 5, 2 * r + 5, 0.3)
    inner = [(cx + (r - 7) * math.cos(math.radians(22.5 + 45 * i)),
              r + 5 + (r - 7) * math.sin(math.radians(22.5 + 45 * i))) for i in range(8)]
    poly(ctx, inner)
    set_c(ctx, WHITE)
    ctx.set_line_width(3)
    ctx.stroke()
    text(ctx, "STOP", cx, r + 6, 28, WHITE, max_w=2 * r - 22, ol=2.5)


@art("reward.png")
def pickup_small(ctx, w, h, lang):
    coin(ctx, w / 2.0, h / 2.0, w / 2.0 - OL)


@art("reward2.png")
def pickup_big(ctx, w, h, lang):
    cx, cy, r = w / 2.0, h / 2.0, w / 2.0 - OL
    coin(ctx, cx, cy, r, face=hexc("ffb81c"), symbol=None)
    text(ctx, "5", cx, cy + 1, r * 1.05, GOLD, ol=3, shadow=False)
    # ring of small gems
    for k in range(8):
        a = k * math.pi / 4
        circle(ctx, cx + math.cos(a) * r * 0.86, cy + math.sin(a) * r * 0.86, 2.6)
        set_c(ctx, hexc("ff5a5a") if k % 2 else hexc("4ac8ff"))
        ctx.fill()


# ----------------------------------------------------------------- particle textures
@art("fire.png")
def fire_tex(ctx, w, h, lang):
    cx, cy = w / 2.0, h / 2.0
    g = cairo.RadialGradient(cx, cy, 0, cx, cy, w / 2.0)
    g.add_color_stop_rgba(0, 1, 1, 1, 1)
    g.add_color_stop_rgba(0.35, 1, 1, 1, 0.7)
    g.add_color_stop_rgba(1, 1, 1, 1, 0)
    ctx.set_source(g)
    ctx.paint()


@art("stars.png")
def star_tex(ctx, w, h, lang):
    cx, cy = w / 2.0, h / 2.0
    g = cairo.RadialGradient(cx, cy, 0, cx, cy, w / 2.0)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.9)
    g.add_color_stop_rgba(0.3, 1, 1, 1, 0.25)
    g.add_color_stop_rgba(1, 1, 1, 1, 0)
    ctx.set_source(g)
    ctx.paint()
    poly(ctx, star_pts(cx, cy, w * 0.48, w * 0.1, 4, 0))
    set_c(ctx, WHITE)
    ctx.fill()


@art("dirt.png")
def dirt_tex(ctx, w, h, lang):
    cx, cy = w / 2.0, h / 2.0
    pts = [(cx + math.cos(a) * w * r, cy + math.sin(a) * h * r)
           for a, r in zip([i * math.pi / 4 for i in range(8)], [0.42, 0.36, 0.44, 0.34, 0.4, 0.38, 0.45, 0.33])]
    smooth_closed(ctx, pts)
    ctx.set_source(vgrad(0, h, [(0, (1, 1, 1, 1)), (1, (0.75, 0.75, 0.75, 1))]))
    ctx.fill()
