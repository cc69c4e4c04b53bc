"""The in-game HUD: status panels, icons, the health bar, the progress bar and
its markers, the digit strips, the four steering buttons and the pedal hints."""
import math

import cairo

from .registry import art
from .style import (OL, OUTLINE, BLACK, BLUE, CREAM, DARK, GOLD, GREEN, NAVY, ORANGE, RED, SILVER, STEEL, WHITE,
                    WOOD, WOOD_DARK, YELLOW, alpha, circle, coin, darker, hexc, lighter, lit_fill, outline, panel,
                    poly, round_button, rrect, set_c, shape, text, text_extent, vgrad, gloss, EN_COND)
from . import trucks


@art("game_level.png")
def level_title(ctx, w, h, lang):
    """The level number is drawn over this title: at its centre in Chinese, 0.3 of
    the width right of it otherwise."""
    panel(ctx, 4, 4, w - 8, h - 10, r=16, base=WOOD)
    if lang == "cn":
        text(ctx, "第", w * 0.2, h / 2 - 2, 30, CREAM, lang="cn")
        text(ctx, "关", w * 0.8, h / 2 - 2, 30, CREAM, lang="cn")
    else:
        text(ctx, "LEVEL", w * 0.36, h / 2 - 2, 30, CREAM, max_w=w * 0.56)


@art("board2.png")
def status_panel(ctx, w, h, lang):
    def p():
        rrect(ctx, 4, 4, w - 8, h - 10, 18)
    ctx.save()
    ctx.translate(0, 4)
    p()
    set_c(ctx, alpha(BLACK, 0.25))
    ctx.fill()
    ctx.restore()
    p()
    outline(ctx, OL * 2)
    p()
    ctx.set_source(vgrad(4, h - 6, [(0, alpha(hexc("2b4c6f"), 0.92)), (1, alpha(hexc("1b3049"), 0.92))]))
    ctx.fill()
    rrect(ctx, 9, 8, w - 18, (h - 10) * 0.4, 12)
    set_c(ctx, alpha(WHITE, 0.12))
    ctx.fill()


@art("coins.png")
def coin_icon(ctx, w, h, lang):
    coin(ctx, w / 2.0, h / 2.0, w / 2.0 - OL)


@art("clock.png")
def clock_icon(ctx, w, h, lang):
    cx, cy, r = w / 2.0, h / 2.0 + 1, w / 2.0 - OL - 1
    for bx in (-0.55, 0.55):
        circle(ctx, cx + bx * r, cy - r * 0.88, r * 0.26)
    set_c(ctx, OUTLINE)
    ctx.fill()
    for bx in (-0.55, 0.55):
        circle(ctx, cx + bx * r, cy - r * 0.88, r * 0.26 - 2)
    set_c(ctx, RED)
    ctx.fill()
    shape(ctx, lambda: circle(ctx, cx, cy, r), SILVER, cy - r, cy + r, 0.3)
    circle(ctx, cx, cy, r * 0.76)
    set_c(ctx, WHITE)
    ctx.fill()
    for k in range(12):
        a = k * math.pi / 6
        ctx.move_to(cx + math.cos(a) * r * 0.62, cy + math.sin(a) * r * 0.62)
        ctx.line_to(cx + math.cos(a) * r * 0.7, cy + math.sin(a) * r * 0.7)
    set_c(ctx, DARK)
    ctx.set_line_width(1.5)
    ctx.stroke()
    ctx.move_to(cx, cy)
    ctx.line_to(cx, cy - r * 0.52)
    ctx.move_to(cx, cy)
    ctx.line_to(cx + r * 0.36, cy + r * 0.1)
    set_c(ctx, OUTLINE)
    ctx.set_line_width(3)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke()
    circle(ctx, cx, cy, 2.5)
    set_c(ctx, RED)
    ctx.fill()


@art("life_bg.png")
def health_track(ctx, w, h, lang):
    rrect(ctx, 2, 2, w - 4, h - 4, (h - 4) / 2)
    set_c(ctx, OUTLINE)
    ctx.fill()
    rrect(ctx, 5, 5, w - 10, h - 10, (h - 10) / 2)
    ctx.set_source(vgrad(5, h - 5, [(0, hexc("222831")), (1, hexc("3b434f"))]))
    ctx.fill()


@art("life.png")
def health_bar(ctx, w, h, lang):
    """Scaled in x from its left end as the truck takes damage."""
    rrect(ctx, 5, 5, w - 10, h - 10, (h - 10) / 2)
    g = cairo.LinearGradient(5, 0, w - 5, 0)
    g.add_color_stop_rgba(0, *hexc("e8432d"))
    g.add_color_stop_rgba(0.45, *hexc("ffd23a"))
    g.add_color_stop_rgba(1, *hexc("52d046"))
    ctx.set_source(g)
    ctx.fill()
    rrect(ctx, 9, 7, w - 18, (h - 10) * 0.38, 4)
    set_c(ctx, alpha(WHITE, 0.45))
    ctx.fill()


@art("pauseboard.png")
def pause_button(ctx, w, h, lang):
    round_button(ctx, w / 2.0, h / 2.0 - 2, w / 2.0 - OL - 2, ORANGE)
    for dx in (-9, 9):
        shape(ctx, lambda dx=dx: rrect(ctx, w / 2.0 + dx - 6, h / 2.0 - 17, 12, 32, 4), WHITE, h / 2 - 17,
              h / 2 + 15, 0.1, width=3)


@art("progress_board.png")
def progress_board(ctx, w, h, lang):
    """The track the markers travel (500 points between the marker centres at the
    ends); the level's profile line is drawn over it in white."""
    def p():
        rrect(ctx, 3, 3, w - 6, h - 6, (h - 6) / 2)
    p()
    outline(ctx, OL * 2)
    p()
    ctx.set_source(vgrad(3, h - 3, [(0, alpha(hexc("1b3049"), 0.75)), (1, alpha(hexc("2b4c6f"), 0.75))]))
    ctx.fill()
    # start and finish posts
    for x, c in ((22, GREEN), (w - 22, None)):
        if c:
            circle(ctx, x, h / 2.0, 7)
            set_c(ctx, c)
            ctx.fill()
        else:
            for i in range(3):
                for j in range(3):
                    if (i + j) % 2 == 0:
                        ctx.rectangle(x - 9 + i * 6, h / 2.0 - 9 + j * 6, 6, 6)
            set_c(ctx, WHITE)
            ctx.fill()


def _marker(ctx, w, h, body, glass):
    """A small side-on truck pointing right."""
    by = h * 0.18
    def p():
        ctx.move_to(3, h * 0.62)
        ctx.line_to(3, h * 0.36)
        ctx.line_to(w * 0.42, h * 0.36)
        ctx.line_to(w * 0.5, by)
        ctx.line_to(w * 0.72, by)
        ctx.line_to(w * 0.82, h * 0.38)
        ctx.line_to(w - 3, h * 0.44)
        ctx.line_to(w - 3, h * 0.66)
        ctx.close_path()
    shape(ctx, p, body, by, h * 0.7, 0.3, width=2.5)
    poly(ctx, [(w * 0.53, by + 3), (w * 0.69, by + 3), (w * 0.76, h * 0.38), (w * 0.53, h * 0.38)])
    set_c(ctx, glass)
    ctx.fill()
    for x in (w * 0.24, w * 0.76):
        circle(ctx, x, h * 0.7, h * 0.2)
        set_c(ctx, OUTLINE)
        ctx.fill()
        circle(ctx, x, h * 0.7, h * 0.09)
        set_c(ctx, SILVER)
        ctx.fill()


@art("progress_truck.png")
def progress_truck(ctx, w, h, lang):
    _marker(ctx, w, h, YELLOW, hexc("9fdcff"))


@art("progress_truck2.png")
def progress_ghost(ctx, w, h, lang):
    # light grey so that a tint shows through (the challenge mode tints it red)
    _marker(ctx, w, h, hexc("f2f2f2"), hexc("c8c8c8"))


# ----------------------------------------------------------------- digits
def _digits(cell_w, cell_h, size):
    def fn(ctx, w, h, lang):
        for d in range(10):
            cx = cell_w * d + cell_w / 2.0
            # glyph and outline stay inside the cell, or a neighbour's edge would show
            ol = OL * 0.6 if cell_w < 30 else OL
            text(ctx, str(d), cx, cell_h / 2.0, size, hexc("fff6c8"), condensed=True,
                 max_w=cell_w - 2 * ol - 1, ol=ol, shadow=False)
    return fn


art("digits.png")(_digits(36, 64, 62))
art("digits_small.png")(_digits(18, 32, 33))


# ----------------------------------------------------------------- steering buttons
def _pedal_icon(ctx, cx, cy, s, plus):
    """A foot pedal: tall rounded plate with grip bars."""
    shape(ctx, lambda: rrect(ctx, cx - s * 0.32, cy - s * 0.5, s * 0.64, s, s * 0.18), STEEL, cy - s * 0.5,
          cy + s * 0.5, 0.35, width=3)
    for k in range(4):
        y = cy - s * 0.3 + k * s * 0.2
        rrect(ctx, cx - s * 0.2, y - 2, s * 0.4, 4, 2)
    set_c(ctx, darker(STEEL, 0.45))
    ctx.fill()


def _steer_button(base, icon):
    def fn(ctx, w, h, lang):
        cx, cy, r = w / 2.0, h / 2.0 - 2, w / 2.0 - OL - 3
        # translucent so the road stays visible behind the thumbs
        ctx.push_group()
        round_button(ctx, cx, cy, r, base)
        ctx.pop_group_to_source()
        ctx.paint_with_alpha(0.82)
        icon(ctx, cx, cy, r)
    return fn


def _arrow_right(ctx, cx, cy, r):
    pts = [(cx - r * 0.5, cy - r * 0.18), (cx + r * 0.05, cy - r * 0.18), (cx + r * 0.05, cy - r * 0.45),
           (cx + r * 0.55, cy), (cx + r * 0.05, cy + r * 0.45), (cx + r * 0.05, cy + r * 0.18),
           (cx - r * 0.5, cy + r * 0.18)]
    shape(ctx, lambda: poly(ctx, pts), WHITE, cy - r * 0.45, cy + r * 0.45, 0.1)


def _arrow_left(ctx, cx, cy, r):
    pts = [(cx + r * 0.5, cy - r * 0.18), (cx - r * 0.05, cy - r * 0.18), (cx - r * 0.05, cy - r * 0.45),
           (cx - r * 0.55, cy), (cx - r * 0.05, cy + r * 0.45), (cx - r * 0.05, cy + r * 0.18),
           (cx + r * 0.5, cy + r * 0.18)]
    shape(ctx, lambda: poly(ctx, pts), WHITE, cy - r * 0.45, cy + r * 0.45, 0.1)


def _spin_icon(direction):
    """A truck tipping with a curved arrow; direction +1 turns it counter-clockwise
    on screen (nose up), -1 clockwise (nose down)."""
    def icon(ctx, cx, cy, r):
        ctx.save()
        ctx.translate(cx, cy + r * 0.08)
        ctx.rotate(-0.38 * direction)
        tw, th = r * 0.95, r * 0.5
        ctx.translate(-tw / 2, -th / 2)
        _marker(ctx, tw, th * 1.25, WHITE, hexc("9fdcff"))
        ctx.restore()
        # arc arrow over the top
        a0, a1 = (math.radians(200), math.radians(330))
        rr = r * 0.66
        ctx.save()
        ctx.translate(cx, cy + r * 0.12)
        for col, wd in ((OUTLINE, 14), (YELLOW, 7)):
            ctx.new_path()
            ctx.arc(0, 0, rr, a0, a1)
            set_c(ctx, col)
            ctx.set_line_width(wd)
            ctx.set_line_cap(cairo.LINE_CAP_ROUND)
            ctx.stroke()
        end = a0 if direction > 0 else a1
        ex, ey = rr * math.cos(end), rr * math.sin(end)
        tang = end + (-math.pi / 2 if direction > 0 else math.pi / 2)
        tx, ty = math.cos(tang), math.sin(tang)
        nx, ny = -ty, tx
        pts = [(ex + tx * 16, ey + ty * 16), (ex + nx * 11, ey + ny * 11), (ex - nx * 11, ey - ny * 11)]
        shape(ctx, lambda: poly(ctx, pts), YELLOW, ey - 12, ey + 12, 0.1, width=3)
        ctx.restore()
    return icon


def _accel_icon(ctx, cx, cy, r):
    _pedal_icon(ctx, cx - r * 0.22, cy, r * 0.95, True)
    _arrow_right(ctx, cx + r * 0.3, cy, r * 0.8)


def _brake_icon(ctx, cx, cy, r):
    _pedal_icon(ctx, cx + r * 0.22, cy, r * 0.95, False)
    _arrow_left(ctx, cx - r * 0.3, cy, r * 0.8)


art("accelerate.png")(_steer_button(GREEN, _accel_icon))
art("brake.png")(_steer_button(RED, _brake_icon))
# The "clockwise" button lifts the nose (the truck turns counter-clockwise on
# screen), so its picture shows that turn; the other shows the opposite.
art("clockwise.png")(_steer_button(BLUE, _spin_icon(+1)))
art("counterclockwise.png")(_steer_button(BLUE, _spin_icon(-1)))


# ----------------------------------------------------------------- tilt-steering hints
def _finger(ctx, x, y, s):
    """A pointing hand tapping at (x, y) (the fingertip), with ripples."""
    for k, a in ((1, 0.8), (2, 0.5)):
        circle(ctx, x, y, s * 0.22 * k)
        set_c(ctx, alpha(WHITE, a))
        ctx.set_line_width(4)
        ctx.stroke()
    def hand():
        ctx.move_to(x - s * 0.09, y + s * 0.05)
        ctx.line_to(x - s * 0.09, y + s * 0.45)
        ctx.curve_to(x - s * 0.3, y + s * 0.35, x - s * 0.35, y + s * 0.5, x - s * 0.2, y + s * 0.62)
        ctx.line_to(x - s * 0.02, y + s * 0.9)
        ctx.line_to(x + s * 0.42, y + s * 0.9)
        ctx.curve_to(x + s * 0.5, y + s * 0.7, x + s * 0.48, y + s * 0.5, x + s * 0.44, y + s * 0.42)
        ctx.curve_to(x + s * 0.4, y + s * 0.34, x + s * 0.3, y + s * 0.34, x + s * 0.28, y + s * 0.38)
        ctx.curve_to(x + s * 0.24, y + s * 0.3, x + s * 0.16, y + s * 0.3, x + s * 0.12, y + s * 0.36)
        ctx.curve_to(x + s * 0.1, y + s * 0.3, x + s * 0.04, y + s * 0.28, x + s * 0.09, y + s * 0.32)
        ctx.line_to(x + s * 0.09, y + s * 0.05)
        ctx.curve_to(x + s * 0.09, y - s * 0.06, x - s * 0.09, y - s * 0.06, x - s * 0.09, y + s * 0.05)
        ctx.close_path()
    shape(ctx, hand, hexc("ffd9b8"), y, y + s, 0.2, width=3)


def _hint(accel):
    def fn(ctx, w, h, lang):
        def p():
            rrect(ctx, 6, 6, w - 12, h - 12, 26)
        p()
        set_c(ctx, alpha(BLACK, 0.35))
        ctx.fill()
        p()
        set_c(ctx, alpha(WHITE, 0.85))
        ctx.set_line_width(4)
        ctx.set_dash([14, 10])
        ctx.stroke()
        ctx.set_dash([])
        if accel:
            _accel_icon(ctx, w * 0.3, h * 0.5, h * 0.32)
            _finger(ctx, w * 0.72, h * 0.36, h * 0.5)
        else:
            _brake_icon(ctx, w * 0.7, h * 0.5, h * 0.32)
            _finger(ctx, w * 0.28, h * 0.36, h * 0.5)
    return fn


art("gasnotice.png")(_hint(True))
art("brakenotice.png")(_hint(False))
