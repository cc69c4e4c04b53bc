"""Small pictograms that buttons carry beside their text. Each draws centred on
(cx, cy) within a square of side s, white with the common outline."""
import math

import cairo

from .style import (OL, OUTLINE, GOLD, RED, WHITE, YELLOW, alpha, circle, coin, hexc, outline, poly, rrect, set_c,
                    shape, star_pts, play_icon, padlock)


def _white(ctx, path, cy, s):
    shape(ctx, path, WHITE, cy - s / 2, cy + s / 2, 0.12, width=3)


def _stroke_white(ctx, path, lw):
    path()
    set_c(ctx, OUTLINE)
    ctx.set_line_width(lw + 6)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()
    path()
    set_c(ctx, WHITE)
    ctx.set_line_width(lw)
    ctx.stroke()


def play(ctx, cx, cy, s):
    play_icon(ctx, cx, cy, s * 0.42)


def arrow_right(ctx, cx, cy, s):
    h = s * 0.5
    pts = [(cx - h, cy - h * 0.32), (cx, cy - h * 0.32), (cx, cy - h * 0.75), (cx + h, cy), (cx, cy + h * 0.75),
           (cx, cy + h * 0.32), (cx - h, cy + h * 0.32)]
    _white(ctx, lambda: poly(ctx, pts), cy, s)


def arrow_left(ctx, cx, cy, s):
    h = s * 0.5
    pts = [(cx + h, cy - h * 0.32), (cx, cy - h * 0.32), (cx, cy - h * 0.75), (cx - h, cy), (cx, cy + h * 0.75),
           (cx, cy + h * 0.32), (cx + h, cy + h * 0.32)]
    _white(ctx, lambda: poly(ctx, pts), cy, s)


def retry(ctx, cx, cy, s):
    r = s * 0.3

    def p():
        ctx.new_path()
        ctx.arc(cx, cy, r, math.radians(-60), math.radians(220))
    _stroke_white(ctx, p, s * 0.12)
    a = math.radians(-60)
    ex, ey = cx + r * math.cos(a), cy + r * math.sin(a)
    pts = [(ex - s * 0.16, ey - s * 0.12), (ex + s * 0.14, ey - s * 0.16), (ex + s * 0.06, ey + s * 0.14)]
    _white(ctx, lambda: poly(ctx, pts), cy, s)


def play_triangle(ctx, cx, cy, s):
    pts = [(cx - s * 0.3, cy - s * 0.38), (cx + s * 0.4, cy), (cx - s * 0.3, cy + s * 0.38)]
    _white(ctx, lambda: poly(ctx, pts), cy, s)


def home(ctx, cx, cy, s):
    pts = [(cx, cy - s * 0.42), (cx + s * 0.42, cy - s * 0.02), (cx + s * 0.28, cy - s * 0.02),
           (cx + s * 0.28, cy + s * 0.38), (cx + s * 0.08, cy + s * 0.38), (cx + s * 0.08, cy + s * 0.14),
           (cx - s * 0.08, cy + s * 0.14), (cx - s * 0.08, cy + s * 0.38), (cx - s * 0.28, cy + s * 0.38),
           (cx - s * 0.28, cy - s * 0.02), (cx - s * 0.42, cy - s * 0.02)]
    _white(ctx, lambda: poly(ctx, pts), cy, s)


def wrench(ctx, cx, cy, s):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(math.radians(-45))

    def p():
        rrect(ctx, -s * 0.08, -s * 0.2, s * 0.16, s * 0.6, s * 0.06)
        circle(ctx, 0, -s * 0.26, s * 0.18)
    _white(ctx, p, 0, s)
    rrect(ctx, -s * 0.06, -s * 0.5, s * 0.12, s * 0.22, 2)
    set_c(ctx, OUTLINE)
    ctx.fill()
    ctx.restore()


def grid(ctx, cx, cy, s):
    for i in range(2):
        for j in range(2):
            x = cx - s * 0.36 + i * s * 0.4
            y = cy - s * 0.36 + j * s * 0.4
            _white(ctx, lambda x=x, y=y: rrect(ctx, x, y, s * 0.32, s * 0.32, s * 0.06), cy, s)


def share(ctx, cx, cy, s):
    pts = [(cx + s * 0.28, cy - s * 0.28), (cx - s * 0.26, cy), (cx + s * 0.28, cy + s * 0.28)]
    _stroke_white(ctx, lambda: poly(ctx, pts, close=False), s * 0.08)
    for x, y in pts:
        _white(ctx, lambda x=x, y=y: circle(ctx, x, y, s * 0.14), cy, s)


def check(ctx, cx, cy, s):
    pts = [(cx - s * 0.32, cy), (cx - s * 0.08, cy + s * 0.25), (cx + s * 0.34, cy - s * 0.26)]
    _stroke_white(ctx, lambda: poly(ctx, pts, close=False), s * 0.14)


def cross(ctx, cx, cy, s):
    def p():
        ctx.move_to(cx - s * 0.25, cy - s * 0.25)
        ctx.line_to(cx + s * 0.25, cy + s * 0.25)
        ctx.move_to(cx + s * 0.25, cy - s * 0.25)
        ctx.line_to(cx - s * 0.25, cy + s * 0.25)
    _stroke_white(ctx, p, s * 0.14)


def coins(ctx, cx, cy, s):
    coin(ctx, cx - s * 0.1, cy + s * 0.08, s * 0.3)
    coin(ctx, cx + s * 0.14, cy - s * 0.1, s * 0.3)


def cart(ctx, cx, cy, s):
    def p():
        poly(ctx, [(cx - s * 0.42, cy - s * 0.32), (cx - s * 0.28, cy - s * 0.32), (cx - s * 0.18, cy + s * 0.14),
                   (cx + s * 0.36, cy + s * 0.14), (cx + s * 0.44, cy - s * 0.22), (cx - s * 0.22, cy - s * 0.22)],
             close=False)
    _stroke_white(ctx, p, s * 0.09)
    for x in (cx - s * 0.12, cx + s * 0.28):
        _white(ctx, lambda x=x: circle(ctx, x, cy + s * 0.32, s * 0.09), cy, s)


def user(ctx, cx, cy, s):
    _white(ctx, lambda: circle(ctx, cx, cy - s * 0.16, s * 0.18), cy, s)

    def body():
        ctx.move_to(cx - s * 0.34, cy + s * 0.4)
        ctx.curve_to(cx - s * 0.34, cy + s * 0.02, cx + s * 0.34, cy + s * 0.02, cx + s * 0.34, cy + s * 0.4)
        ctx.close_path()
    _white(ctx, body, cy, s)


def key(ctx, cx, cy, s):
    _white(ctx, lambda: circle(ctx, cx - s * 0.2, cy, s * 0.18), cy, s)

    def shaft():
        rrect(ctx, cx - s * 0.05, cy - s * 0.06, s * 0.46, s * 0.12, 2)
        ctx.rectangle(cx + s * 0.24, cy, s * 0.08, s * 0.18)
        ctx.rectangle(cx + s * 0.36, cy, s * 0.06, s * 0.14)
    _white(ctx, shaft, cy, s)
    circle(ctx, cx - s * 0.2, cy, s * 0.07)
    set_c(ctx, OUTLINE)
    ctx.fill()


def door_out(ctx, cx, cy, s):
    _stroke_white(ctx, lambda: poly(ctx, [(cx + s * 0.05, cy - s * 0.38), (cx - s * 0.36, cy - s * 0.38),
                                          (cx - s * 0.36, cy + s * 0.38), (cx + s * 0.05, cy + s * 0.38)],
                                    close=False), s * 0.09)
    arrow_right(ctx, cx + s * 0.12, cy, s * 0.62)


def eye(ctx, cx, cy, s):
    def p():
        ctx.move_to(cx - s * 0.44, cy)
        ctx.curve_to(cx - s * 0.2, cy - s * 0.34, cx + s * 0.2, cy - s * 0.34, cx + s * 0.44, cy)
        ctx.curve_to(cx + s * 0.2, cy + s * 0.34, cx - s * 0.2, cy + s * 0.34, cx - s * 0.44, cy)
        ctx.close_path()
    _white(ctx, p, cy, s)
    circle(ctx, cx, cy, s * 0.14)
    set_c(ctx, OUTLINE)
    ctx.fill()


def gift(ctx, cx, cy, s):
    shape(ctx, lambda: rrect(ctx, cx - s * 0.36, cy - s * 0.1, s * 0.72, s * 0.46, 4), RED, cy, cy + s, 0.2, width=3)
    shape(ctx, lambda: rrect(ctx, cx - s * 0.42, cy - s * 0.26, s * 0.84, s * 0.18, 4), RED, cy, cy + s, 0.2,
          width=3)
    ctx.rectangle(cx - s * 0.07, cy - s * 0.26, s * 0.14, s * 0.62)
    set_c(ctx, YELLOW)
    ctx.fill()
    for sx in (-1, 1):
        ctx.save()
        ctx.translate(cx + sx * s * 0.13, cy - s * 0.34)
        ctx.scale(1.4, 0.8)
        circle(ctx, 0, 0, s * 0.09)
        ctx.restore()
        set_c(ctx, YELLOW)
        ctx.fill_preserve()
        set_c(ctx, OUTLINE)
        ctx.set_line_width(2.5)
        ctx.stroke()


def unlock(ctx, cx, cy, s):
    padlock(ctx, cx, cy, s * 0.6, s * 0.8)


def star(ctx, cx, cy, s):
    pts = star_pts(cx, cy + s * 0.03, s * 0.45, s * 0.2)
    shape(ctx, lambda: poly(ctx, pts), GOLD, cy - s / 2, cy + s / 2, 0.3, width=3)
