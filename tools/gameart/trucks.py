"""The fourteen trucks, their wheel sets, the rear light and the garage's small truck icons.

A truck picture is 248x152 with the chassis body's origin at its centre, 64
pixels to the metre, and its outline is the union of the chassis's three
collision polygons, so what the player sees is what collides. The wheels hang
at (-1.25, -0.5) m and (1.25, -0.5) m and are drawn over the chassis; each
wheel picture's width is twice its radius.
"""
import math

import cairo

from .registry import art, family
from .style import (OL, OUTLINE, BLACK, BLUE, CREAM, DARK, GLASS, GOLD, GREEN, NAVY, ORANGE, PINK, PURPLE, RED,
                    SILVER, STEEL, TEAL, WHITE, YELLOW, alpha, circle, darker, hexc, lighter, lit_fill, outline,
                    poly, rrect, set_c, star_pts, vgrad, highlight_arc)

PPM = 64.0
TRUCK_W, TRUCK_H = 248, 152

# Chassis polygons per truck type, metres in the body frame (y up).
_P0 = [[(-1.8, 0.70625), (-1.80625, 0.2515625), (-1.3578125, -0.5375), (-1.071875, -0.5703125), (-0.4609375, 0.028125), (-0.440625, 0.6984375)],
       [(-0.4171875, 1.109375), (-0.4421875, 0.0484375), (-0.178125, -0.5484375), (0.153125, -0.5484375), (0.771875, -0.0546875), (1.025, 0.7203125), (0.5265625, 1.0984375)],
       [(1.0234375, 0.7453125), (0.7828125, -0.0890625), (1.0625, -0.5484375), (1.3859375, -0.565625), (1.85625, 0.221875), (1.58125, 0.6140625)]]
_P1 = [[(-1.8421875, 1.1078125), (-1.8, 0.28125), (-1.340625, -0.5671875), (-1.040625, -0.5640625), (-0.4234375, 0.171875), (-0.4125, 0.7375), (-0.9296875, 1.0984375)],
       [(-0.4046875, 1.1109375), (-0.3765625, -0.1265625), (-0.16875, -0.53125), (0.15625, -0.5390625), (0.7375, -0.0625), (0.815625, 0.7171875), (0.44375, 1.1046875)],
       [(0.8203125, 0.7140625), (0.75625, -0.0453125), (1.065625, -0.553125), (1.3859375, -0.553125), (1.8234375, 0.1515625), (1.7390625, 0.6546875)]]
_P2 = [[(-1.8328125, 0.709375), (-1.8234375, 0.2015625), (-1.353125, -0.5578125), (-1.0546875, -0.5546875), (-0.578125, 0.028125), (-0.4859375, 0.69375)],
       [(-0.4765625, 1.0953125), (-0.503125, -0.0546875), (-0.1625, -0.5640625), (0.1375, -0.5453125), (0.575, 0.04375), (0.709375, 0.7125), (0.4171875, 1.1140625)],
       [(0.6984375, 0.7109375), (0.615625, 0.03125), (1.0484375, -0.5765625), (1.384375, -0.5625), (1.8484375, 0.1890625), (1.728125, 0.5828125)]]
_P3 = [[(-1.621875, 0.9140625), (-1.8375, 0.640625), (-1.8265625, 0.1375), (-1.3453125, -0.5703125), (-1.0265625, -0.5640625), (-0.571875, 0.0265625), (-0.590625, 0.690625)],
       [(-0.3765625, 1.115625), (-0.5765625, 0.7078125), (-0.590625, 0.015625), (-0.1609375, -0.55625), (0.115625, -0.55625), (0.7671875, -0.0546875), (0.9484375, 0.7625), (0.4703125, 1.121875)],
       [(0.953125, 0.76875), (0.75, -0.05625), (1.065625, -0.5640625), (1.3765625, -0.5640625), (1.8546875, 0.03125), (1.8109375, 0.396875)]]
_P4 = [[(-1.8359375, 0.6171875), (-1.8296875, 0.2953125), (-1.35625, -0.5625), (-1.028125, -0.565625), (-0.5671875, 0.0359375), (-0.5609375, 0.6125), (-0.8109375, 1.1125), (-1.31875, 0.990625)],
       [(-0.5140625, 1.1078125), (-0.5890625, 0.5859375), (-0.590625, 0.0265625), (-0.1875, -0.5515625), (0.140625, -0.5453125), (0.7546875, -0.0625), (0.771875, 0.7234375), (0.7015625, 1.10625)],
       [(0.7640625, 0.709375), (0.75625, -0.065625), (1.065625, -0.5421875), (1.3796875, -0.559375), (1.84375, 0.2078125), (1.828125, 0.5375), (1.5984375, 0.84375)]]
_P5 = [[(-1.753125, 0.7875), (-1.85625, 0.3046875), (-1.3515625, -0.565625), (-1.0453125, -0.5609375), (-0.5859375, 0.028125), (-0.61875, 1.0984375)],
       [(-0.6359375, 1.1125), (-0.5921875, 0.0046875), (-0.178125, -0.534375), (0.1375, -0.540625), (0.7875, -0.06875), (1.025, 0.74375), (0.7421875, 1.1)],
       [(1.0375, 0.7375), (0.784375, -0.071875), (1.0484375, -0.55), (1.36875, -0.559375), (1.846875, 0.2046875), (1.8140625, 0.71875)]]
_P8 = [[(-1.4421875, 1.0875), (-1.85625, 0.46875), (-1.853125, 0.2328125), (-1.35, -0.5546875), (-1.040625, -0.5640625), (-0.5609375, 0.0453125), (-0.5734375, 1.0953125)],
       [(-0.596875, 1.0953125), (-0.5796875, 0.0140625), (-0.1765625, -0.5515625), (0.1359375, -0.5546875), (0.7515625, -0.05), (0.9109375, 0.6625), (0.7015625, 0.9015625)],
       [(0.9140625, 0.6484375), (0.7578125, -0.05625), (1.0453125, -0.55625), (1.38125, -0.5546875), (1.8390625, 0.21875), (1.8359375, 0.4640625)]]
_P9 = [[(-1.44375, 1.1046875), (-1.8453125, 0.334375), (-1.3671875, -0.5515625), (-1.0390625, -0.559375), (-0.60625, 0.015625), (-0.625, 1.103125)],
       [(-0.6015625, 1.1109375), (-0.5796875, 0.03125), (-0.175, -0.546875), (0.134375, -0.5578125), (0.7921875, -0.053125), (0.465625, 0.809375), (0.10625, 1.1015625)],
       [(0.4828125, 0.8), (1.0421875, -0.5484375), (1.38125, -0.5640625), (1.7828125, 0.2375), (1.5765625, 0.746875)]]
_P10 = [[(-1.8171875, 0.7203125), (-1.825, 0.2640625), (-1.3546875, -0.5453125), (-1.021875, -0.553125), (-0.53125, 0.071875), (-0.44375, 0.6890625)],
        [(-0.403125, 1.1015625), (-0.5609375, 0.040625), (-0.1625, -0.540625), (0.1375, -0.540625), (0.7796875, -0.0296875), (0.9515625, 0.7671875), (0.53125, 1.11875)],
        [(0.96875, 0.7796875), (0.7453125, -0.0296875), (1.078125, -0.5328125), (1.378125, -0.54375), (1.8578125, 0.2140625), (1.6953125, 0.5828125)]]
_P11 = [[(-1.840625, 0.71875), (-1.8265625, 0.259375), (-1.3640625, -0.5640625), (-1.0265625, -0.55625), (-0.565625, 0.0234375), (-0.4328125, 0.6828125)],
        [(-0.4140625, 1.1140625), (-0.6640625, -0.0875), (-0.134375, -0.528125), (0.1625, -0.528125), (0.815625, -0.0046875), (0.9984375, 0.7640625), (0.534375, 1.109375)],
        [(0.9953125, 0.7875), (0.784375, -0.0703125), (1.0640625, -0.5578125), (1.3921875, -0.5546875), (1.8546875, 0.196875), (1.70625, 0.6015625)]]
_P12 = [[(-1.846875, 0.6984375), (-1.846875, 0.2859375), (-1.3515625, -0.5453125), (-1.0234375, -0.5546875), (-0.553125, 0.0625), (-0.4203125, 0.7109375)],
        [(-0.4140625, 1.1078125), (-0.5515625, 0.0015625), (-0.1578125, -0.5375), (0.159375, -0.5515625), (0.6609375, 0.0046875), (0.9140625, 0.7734375), (0.5171875, 1.0953125)],
        [(0.903125, 0.8015625), (0.740625, -0.0234375), (1.065625, -0.5515625), (1.38125, -0.55), (1.85625, 0.2109375), (1.6953125, 0.684375)]]
_P13 = [[(-1.8421875, 0.7671875), (-1.84375, 0.35), (-1.3640625, -0.5515625), (-1.0390625, -0.559375), (-0.58125, 0.0296875), (-0.5671875, 0.7546875)],
        [(-0.45625, 1.0921875), (-0.5921875, 0.0953125), (-0.184375, -0.5375), (0.15625, -0.5453125), (0.653125, 0.0359375), (0.8515625, 0.7359375), (0.3578125, 1.121875)],
        [(0.8671875, 0.7421875), (0.69375, 0.04375), (1.0625, -0.5515625), (1.3984375, -0.5515625), (1.8515625, 0.0203125), (1.80625, 0.61875)]]

CHASSIS = [_P0, _P1, _P2, _P3, _P4, _P5, _P2, _P5, _P8, _P9, _P10, _P11, _P12, _P13]

# Paint and decoration of each truck type: body colour, second colour, decor.
LIVERY = [
    dict(body=RED, trim=WHITE, decor=["stripe"]),                       # 0 the starter pickup
    dict(body=YELLOW, trim=BLACK, decor=["dump", "hazard"]),            # 1 dump truck
    dict(body=BLUE, trim=WHITE, decor=["bolt"]),                        # 2 lightning pickup
    dict(body=hexc("6f8f3a"), trim=hexc("3f5a22"), decor=["camo", "emblem", "cage"]),  # 3 army jeep
    dict(body=PURPLE, trim=SILVER, decor=["tank", "blower", "flames"]),  # 4 hot-rod tanker
    dict(body=ORANGE, trim=BLACK, decor=["checker", "number5"]),        # 5 rally hatch
    dict(body=hexc("2c3440"), trim=WHITE, decor=["police"]),            # 6 police pickup
    dict(body=hexc("8ed12f"), trim=BLACK, decor=["tiger", "teeth"]),    # 7 monster
    dict(body=WHITE, trim=RED, decor=["ambulance"]),                    # 8 ambulance van
    dict(body=hexc("d8261c"), trim=WHITE, decor=["fire"]),              # 9 fire truck
    dict(body=GOLD, trim=BLACK, decor=["flames_dark", "stripe_thin"]),  # 10 gold pickup
    dict(body=hexc("26282e"), trim=hexc("39ff88"), decor=["neon"]),     # 11 night pickup
    dict(body=hexc("58c3f2"), trim=WHITE, decor=["twotone", "stars"]),  # 12 sky pickup
    dict(body=PINK, trim=WHITE, decor=["dots", "heart"]),               # 13 party pickup
]

FRAME = hexc("3b3f46")
WHEEL_ARCH = 0.66  # metres: body cut-out around each wheel
REAR_X, FRONT_X, AXLE_Y = -1.25, 1.25, -0.5


def P(x, y):
    """Metres in the body frame to picture pixels."""
    return (TRUCK_W / 2 + x * PPM, TRUCK_H / 2 - y * PPM)


def polys_px(t):
    return [[P(x, y) for x, y in pg] for pg in CHASSIS[t]]


def top_y(t, x):
    """Highest chassis point (metres) above x, or None."""
    best = None
    for pg in CHASSIS[t]:
        n = len(pg)
        for i in range(n):
            (x1, y1), (x2, y2) = pg[i], pg[(i + 1) % n]
            if min(x1, x2) <= x <= max(x1, x2) and x1 != x2:
                y = y1 + (y2 - y1) * (x - x1) / (x2 - x1)
                best = y if best is None else max(best, y)
    return best


def _union_path(ctx, pp):
    for pg in pp:
        poly(ctx, pg)


def _body_clip(ctx, t, pp, body_bottom):
    """Clips to the chassis above body_bottom (metres) without the wheel arches."""
    _union_path(ctx, pp)
    ctx.clip()
    x0, y0 = P(-2, 2)
    x1, y1 = P(2, body_bottom)
    ctx.rectangle(x0, y0, x1 - x0, y1 - y0)
    ctx.clip()
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    ctx.rectangle(0, 0, TRUCK_W, TRUCK_H)
    for wx in (REAR_X, FRONT_X):
        cx, cy = P(wx, AXLE_Y)
        circle(ctx, cx, cy, WHEEL_ARCH * PPM)
    ctx.clip()
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)


def _cab_window(ctx, t, pp, trim_col):
    cab = pp[1]
    ctx.save()
    poly(ctx, cab)
    ctx.clip()
    _, yw = P(0, 0.62)
    ctx.rectangle(0, 0, TRUCK_W, yw)
    ctx.clip()
    ctx.rectangle(0, 0, TRUCK_W, TRUCK_H)
    ctx.set_source(vgrad(P(0, 1.1)[1], yw, [(0, lighter(GLASS, 0.5)), (1, darker(GLASS, 0.12))]))
    ctx.fill()
    # streak of light from the upper left
    xa, _ = P(-0.2, 0)
    ctx.move_to(xa, P(0, 1.2)[1])
    ctx.line_to(xa + 12, P(0, 1.2)[1])
    ctx.line_to(xa - 4, yw + 2)
    ctx.line_to(xa - 16, yw + 2)
    ctx.close_path()
    ctx.set_source_rgba(1, 1, 1, 0.55)
    ctx.fill()
    # frame: the cab outline drawn wide in body colour leaves an inset pane
    poly(ctx, cab)
    ctx.move_to(0, yw)
    ctx.line_to(TRUCK_W, yw)
    set_c(ctx, trim_col)
    ctx.set_line_width(11)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()
    # B-pillar
    xs = [p[0] for p in cab]
    mid = (min(xs) + max(xs)) / 2 - 4
    ctx.rectangle(mid - 3, 0, 6, yw)
    set_c(ctx, trim_col)
    ctx.fill()
    # pane edges
    poly(ctx, cab)
    ctx.move_to(0, yw - 5.5)
    ctx.line_to(TRUCK_W, yw - 5.5)
    ctx.restore()


def _details_common(ctx, t, pp, lv):
    body = lv["body"]
    # door seam and handle
    cab = pp[1]
    xs = [p[0] for p in cab]
    x0, x1 = min(xs) + 8, (min(xs) + max(xs)) / 2 + 10
    _, ytop = P(0, 0.62)
    _, ybot = P(0, 0.06)
    ctx.move_to(x0, ytop + 2)
    ctx.line_to(x0, ybot)
    ctx.move_to(x1, ytop + 2)
    ctx.line_to(x1, ybot)
    set_c(ctx, alpha(darker(body, 0.45), 0.9))
    ctx.set_line_width(2)
    ctx.stroke()
    rrect(ctx, x1 - 16, ytop + 8, 10, 4, 2)
    set_c(ctx, darker(body, 0.5))
    ctx.fill()
    # headlight at the nose
    nose_x = max(p[0] for p in pp[2])
    hx = nose_x - 9
    hy_m = None
    for ym in [v / 100.0 for v in range(60, 10, -2)]:
        if top_y(t, (hx - TRUCK_W / 2) / PPM) and top_y(t, (hx - TRUCK_W / 2) / PPM) > ym + 0.12:
            hy_m = ym
            break
    hy = P(0, hy_m if hy_m is not None else 0.3)[1]
    circle(ctx, hx, hy, 6.5)
    set_c(ctx, OUTLINE)
    ctx.fill()
    circle(ctx, hx, hy, 4.5)
    ctx.set_source(vgrad(hy - 5, hy + 5, [(0, (1, 1, 0.85, 1)), (1, (1, 0.85, 0.3, 1))]))
    ctx.fill()
    # grille
    for k in range(3):
        gx = hx - 14 - k * 4
        ctx.move_to(gx, hy - 4)
        ctx.line_to(gx, hy + 9)
    set_c(ctx, alpha(darker(body, 0.55), 0.9))
    ctx.set_line_width(2)
    ctx.stroke()
    # tail light at the rear
    rx = min(p[0] for p in pp[0]) + 4
    ry = P(0, 0.42)[1]
    rrect(ctx, rx - 2, ry - 7, 7, 14, 2)
    set_c(ctx, OUTLINE)
    ctx.fill()
    rrect(ctx, rx - 0.5, ry - 5.5, 4, 11, 1.5)
    set_c(ctx, hexc("ff3b2f"))
    ctx.fill()


def _bumpers(ctx, pp):
    nose_x = max(p[0] for p in pp[2])
    tail_x = min(p[0] for p in pp[0])
    y = P(0, 0.14)[1]
    for x0, w in ((nose_x - 16, 20), (tail_x - 4, 18)):
        rrect(ctx, x0, y - 5, w, 11, 4)
        set_c(ctx, OUTLINE)
        ctx.set_line_width(OL)
        ctx.stroke_preserve()
        ctx.set_source(vgrad(y - 5, y + 6, [(0, (0.95, 0.96, 0.98, 1)), (1, (0.55, 0.58, 0.62, 1))]))
        ctx.fill()


def _exhaust(ctx):
    x, y = P(-1.83, 0.36)
    rrect(ctx, x - 8, y - 3.5, 12, 7, 3)
    set_c(ctx, OUTLINE)
    ctx.set_line_width(3)
    ctx.stroke_preserve()
    ctx.set_source(vgrad(y - 3, y + 3, [(0, (0.85, 0.87, 0.9, 1)), (1, (0.45, 0.47, 0.5, 1))]))
    ctx.fill()


def _band(ctx, y0m, y1m, c):
    _, a = P(0, y0m)
    _, b = P(0, y1m)
    ctx.rectangle(0, b, TRUCK_W, a - b)
    set_c(ctx, c)
    ctx.fill()


def _flame(ctx, xf, yc, hh, lengths, c):
    """Flame tongues licking back from xf along the body, centred on yc."""
    n = len(lengths)
    ys = [yc - hh + 2 * hh * (k + 0.5) / n for k in range(n)]
    ctx.move_to(xf, yc - hh)
    for k, L in enumerate(lengths):
        y = ys[k]
        tip = (xf - L, y - hh * 0.5)
        ctx.curve_to(xf - L * 0.4, y - hh * 0.55, xf - L * 0.8, y - hh * 0.2, tip[0], tip[1])
        ctx.curve_to(xf - L * 0.7, y + hh * 0.15, xf - L * 0.35, y + hh * 0.25, xf - L * 0.3, y + hh * 0.35)
    ctx.curve_to(xf - 8, yc + hh, xf - 2, yc + hh, xf, yc + hh * 0.8)
    ctx.close_path()
    set_c(ctx, c)
    ctx.fill()


def _decor(ctx, t, pp, lv, what):
    body, trim = lv["body"], lv["trim"]
    if what == "stripe":
        _band(ctx, 0.3, 0.42, trim)
        _band(ctx, 0.45, 0.5, trim)
    elif what == "stripe_thin":
        _band(ctx, 0.44, 0.5, trim)
    elif what == "hazard":
        _, y0 = P(0, 0.06)
        _, y1 = P(0, 0.2)
        ctx.save()
        ctx.rectangle(0, y1, TRUCK_W, y0 - y1)
        ctx.clip()
        set_c(ctx, BLACK)
        for k in range(-4, 30):
            x = k * 14
            poly(ctx, [(x, y0), (x + 7, y0), (x + 7 + (y0 - y1), y1), (x + (y0 - y1), y1)])
            ctx.fill()
        ctx.restore()
    elif what == "dump":
        # ribbed steel box over the whole rear block
        ctx.save()
        poly(ctx, pp[0])
        ctx.clip()
        ctx.rectangle(0, 0, TRUCK_W, P(0, 0.22)[1])
        ctx.set_source(vgrad(P(0, 1.1)[1], P(0, 0.2)[1], [(0, lighter(ORANGE, 0.25)), (1, darker(ORANGE, 0.2))]))
        ctx.fill()
        for xm in (-1.6, -1.3, -1.0):
            x, _ = P(xm, 0)
            ctx.rectangle(x - 3, 0, 6, P(0, 0.22)[1])
            set_c(ctx, darker(ORANGE, 0.3))
            ctx.fill()
            ctx.rectangle(x - 3, 0, 2, P(0, 0.22)[1])
            set_c(ctx, lighter(ORANGE, 0.4))
            ctx.fill()
        ctx.move_to(0, P(0, 0.22)[1])
        ctx.line_to(TRUCK_W, P(0, 0.22)[1])
        set_c(ctx, OUTLINE)
        ctx.set_line_width(3)
        ctx.stroke()
        ctx.restore()
    elif what == "bolt":
        x, y = P(-1.55, 0.62)
        pts = [(0, 0), (38, 0), (26, 10), (62, 10), (14, 26), (26, 14), (-6, 14)]
        poly(ctx, [(x + a, y + b) for a, b in pts])
        set_c(ctx, OUTLINE)
        ctx.set_line_width(3)
        ctx.stroke_preserve()
        set_c(ctx, WHITE)
        ctx.fill()
    elif what == "camo":
        spots = [(-1.55, 0.5, 9), (-1.1, 0.25, 11), (-0.8, 0.55, 7), (-0.2, 0.35, 10), (0.35, 0.2, 8), (1.3, 0.5, 9),
                 (1.6, 0.3, 7), (0.6, 0.55, 6), (-1.45, 0.15, 6)]
        for xm, ym, r in spots:
            x, y = P(xm, ym)
            ctx.save()
            ctx.translate(x, y)
            ctx.scale(1.5, 1)
            circle(ctx, 0, 0, r)
            ctx.restore()
            set_c(ctx, lv["trim"])
            ctx.fill()
    elif what == "emblem":
        x, y = P(0.05, 0.33)
        circle(ctx, x, y, 11)
        set_c(ctx, WHITE)
        ctx.fill()
        poly(ctx, star_pts(x, y + 0.5, 9, 3.8))
        set_c(ctx, hexc("6f8f3a"))
        ctx.fill()
    elif what == "cage":
        # roll cage tubes over the chamfered rear
        pts = [P(-1.7, 0.7), P(-1.55, 0.88), P(-0.75, 0.88), P(-0.62, 0.7)]
        poly(ctx, pts, close=False)
        set_c(ctx, OUTLINE)
        ctx.set_line_width(7)
        ctx.stroke()
        poly(ctx, pts, close=False)
        set_c(ctx, STEEL)
        ctx.set_line_width(3)
        ctx.stroke()
    elif what == "tank":
        ctx.save()
        poly(ctx, pp[0])
        ctx.clip()
        ctx.rectangle(0, 0, TRUCK_W, P(0, 0.3)[1])
        ctx.set_source(vgrad(P(0, 1.1)[1], P(0, 0.3)[1],
                             [(0, (0.97, 0.98, 1, 1)), (0.45, SILVER), (1, darker(SILVER, 0.35))]))
        ctx.fill()
        for xm in (-1.5, -1.05, -0.7):
            x, _ = P(xm, 0)
            ctx.rectangle(x - 2, 0, 4, P(0, 0.3)[1])
            set_c(ctx, darker(SILVER, 0.3))
            ctx.fill()
        ctx.move_to(0, P(0, 0.3)[1])
        ctx.line_to(TRUCK_W, P(0, 0.3)[1])
        set_c(ctx, OUTLINE)
        ctx.set_line_width(3)
        ctx.stroke()
        ctx.restore()
    elif what == "blower":
        ctx.save()
        poly(ctx, pp[2])
        ctx.clip()
        ctx.rectangle(P(1.2, 0)[0], 0, 40, P(0, 0.62)[1])
        ctx.set_source(vgrad(P(0, 0.85)[1], P(0, 0.6)[1], [(0, (1, 1, 1, 1)), (1, STEEL)]))
        ctx.fill()
        for k in range(4):
            x = P(1.28, 0)[0] + k * 7
            ctx.rectangle(x, 0, 2, P(0, 0.62)[1])
            set_c(ctx, darker(STEEL, 0.35))
            ctx.fill()
        ctx.restore()
    elif what in ("flames", "flames_dark"):
        c1 = hexc("ffb020") if what == "flames" else BLACK
        c2 = hexc("ff4a1a") if what == "flames" else hexc("5a4a1a")
        xf, yc = P(1.72, 0.4)
        _flame(ctx, xf, yc, 13, [70, 46, 88, 52, 64], c1)
        _flame(ctx, xf - 4, yc + 1, 7, [52, 30, 66, 36, 44], c2)
    elif what == "checker":
        _, y0 = P(0, 0.44)
        for i in range(40):
            for j in range(2):
                if (i + j) % 2 == 0:
                    ctx.rectangle(i * 6, y0 + j * 6, 6, 6)
        set_c(ctx, BLACK)
        ctx.fill()
    elif what == "number5":
        x, y = P(0.02, 0.26)
        circle(ctx, x, y, 13)
        set_c(ctx, WHITE)
        ctx.fill_preserve()
        set_c(ctx, OUTLINE)
        ctx.set_line_width(2.5)
        ctx.stroke()
        ctx.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
        ctx.set_font_size(18)
        e = ctx.text_extents("5")
        ctx.move_to(x - e.width / 2 - e.x_bearing, y - e.height / 2 - e.y_bearing)
        set_c(ctx, BLACK)
        ctx.show_text("5")
    elif what == "police":
        # white doors and lower half, star badge, light bar
        _band(ctx, -0.2, 0.5, WHITE)
        x, y = P(0.05, 0.28)
        poly(ctx, star_pts(x, y + 1, 12, 5.5))
        set_c(ctx, GOLD)
        ctx.fill_preserve()
        set_c(ctx, OUTLINE)
        ctx.set_line_width(2)
        ctx.stroke()
    elif what == "tiger":
        for xm in (-1.6, -1.25, -0.9, 1.25, 1.55):
            x, y = P(xm, 0.62)
            poly(ctx, [(x, y), (x + 10, y), (x + 2, y + 22), (x - 3, y + 22)])
            set_c(ctx, BLACK)
            ctx.fill()
        for xm in (-0.25, 0.2):
            x, y = P(xm, 0.45)
            poly(ctx, [(x, y), (x + 9, y), (x + 1, y + 20), (x - 4, y + 20)])
            set_c(ctx, BLACK)
            ctx.fill()
    elif what == "teeth":
        nose = max(p[0] for p in pp[2])
        _, y = P(0, 0.16)
        for k in range(4):
            x = nose - 10 - k * 8
            poly(ctx, [(x - 4, y), (x + 4, y), (x, y + 8)])
        set_c(ctx, WHITE)
        ctx.fill()
    elif what == "ambulance":
        _band(ctx, 0.3, 0.42, RED)
        x, y = P(-1.05, 0.72)
        ctx.rectangle(x - 5, y - 15, 10, 30)
        ctx.rectangle(x - 15, y - 5, 30, 10)
        set_c(ctx, RED)
        ctx.fill()
    elif what == "fire":
        _band(ctx, 0.4, 0.48, WHITE)
        # ladder along the rear box
        x0, y0 = P(-1.75, 1.0)
        x1, _ = P(-0.7, 1.0)
        for yy in (y0, y0 + 9):
            ctx.move_to(x0, yy)
            ctx.line_to(x1, yy)
        for k in range(9):
            xx = x0 + 4 + k * (x1 - x0 - 8) / 8
            ctx.move_to(xx, y0)
            ctx.line_to(xx, y0 + 9)
        set_c(ctx, OUTLINE)
        ctx.set_line_width(5)
        ctx.stroke_preserve()
        set_c(ctx, SILVER)
        ctx.set_line_width(2.5)
        ctx.stroke()
        # round hose reel
        x, y = P(-1.1, 0.55)
        circle(ctx, x, y, 11)
        set_c(ctx, OUTLINE)
        ctx.fill()
        circle(ctx, x, y, 8)
        set_c(ctx, GOLD)
        ctx.fill()
        circle(ctx, x, y, 3)
        set_c(ctx, darker(GOLD, 0.4))
        ctx.fill()
    elif what == "neon":
        for y0m, y1m in ((0.36, 0.4), (0.47, 0.5)):
            _band(ctx, y0m, y1m, trim)
        x, y = P(1.2, 0.5)
        poly(ctx, [(x - 40, y + 6), (x, y - 4), (x + 30, y + 2), (x - 10, y + 2)])
        set_c(ctx, trim)
        ctx.fill()
    elif what == "twotone":
        _band(ctx, -0.3, 0.34, WHITE)
        _band(ctx, 0.34, 0.38, NAVY)
    elif what == "stars":
        for xm, ym, r in ((-1.5, 0.52, 7), (-1.05, 0.55, 5), (-0.75, 0.5, 6), (1.25, 0.53, 6), (1.55, 0.45, 5)):
            x, y = P(xm, ym)
            poly(ctx, star_pts(x, y, r, r * 0.45))
            set_c(ctx, WHITE)
            ctx.fill()
    elif what == "heart":
        x, y = P(0.1, 0.3)
        ctx.move_to(x, y + 9)
        ctx.curve_to(x - 16, y - 2, x - 8, y - 13, x, y - 5)
        ctx.curve_to(x + 8, y - 13, x + 16, y - 2, x, y + 9)
        set_c(ctx, WHITE)
        ctx.fill_preserve()
        set_c(ctx, hexc("c2185b"))
        ctx.set_line_width(2)
        ctx.stroke()
    elif what == "dots":
        for xm, ym, r in ((-1.6, 0.5, 5), (-1.3, 0.3, 6), (-1.0, 0.55, 4), (-0.75, 0.32, 5), (0.15, 0.25, 5),
                          (0.45, 0.4, 4), (1.2, 0.4, 6), (1.5, 0.55, 4), (1.65, 0.28, 4), (-0.1, 0.45, 3)):
            x, y = P(xm, ym)
            circle(ctx, x, y, r)
            set_c(ctx, WHITE)
            ctx.fill()


def _above_decor(ctx, t, pp, lv):
    """Parts drawn over the outline: roof lights and exhaust stacks (inside the collision box)."""
    d = lv["decor"]
    if "police" in d:
        x, y = P(0.05, 1.1)
        for dx, c in ((-10, BLUE), (2, RED)):
            rrect(ctx, x + dx, y - 2, 12, 6, 2)
            set_c(ctx, OUTLINE)
            ctx.fill()
            rrect(ctx, x + dx + 1.5, y - 0.5, 9, 3.5, 1.5)
            set_c(ctx, c)
            ctx.fill()
    if "ambulance" in d:
        x, y = P(-1.0, 1.09)
        rrect(ctx, x - 7, y - 2, 14, 6, 2)
        set_c(ctx, OUTLINE)
        ctx.fill()
        rrect(ctx, x - 5.5, y - 0.5, 11, 3.5, 1.5)
        set_c(ctx, hexc("ff3b2f"))
        ctx.fill()
    if "pipes" in d:
        for xm in (-0.38,):
            x0, y0 = P(xm, 0.6)
            rrect(ctx, x0 - 4, y0 - 30, 8, 34, 3)
            set_c(ctx, OUTLINE)
            ctx.set_line_width(3)
            ctx.stroke_preserve()
            ctx.set_source(vgrad(0, 1, [(0, SILVER), (1, SILVER)]))
            g = cairo.LinearGradient(x0 - 4, 0, x0 + 4, 0)
            g.add_color_stop_rgba(0, 1, 1, 1, 1)
            g.add_color_stop_rgba(1, 0.5, 0.52, 0.56, 1)
            ctx.set_source(g)
            ctx.fill()


def draw_truck(t):
    lv = LIVERY[t]

    def fn(ctx, w, h, lang):
        pp = polys_px(t)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        # outline: every polygon stroked at twice the weight, the fills then cover the inner halves
        _union_path(ctx, pp)
        outline(ctx, OL * 2)
        # running gear: the parts of the chassis under the body
        _union_path(ctx, pp)
        ctx.set_source(vgrad(P(0, 0.2)[1], P(0, -0.6)[1], [(0, lighter(FRAME, 0.2)), (1, darker(FRAME, 0.3))]))
        ctx.fill()
        # shock absorbers towards the hubs
        for wx in (REAR_X, FRONT_X):
            x, y = P(wx + (0.28 if wx < 0 else -0.28), -0.1)
            hx, hy = P(wx, AXLE_Y)
            ctx.move_to(x, y)
            ctx.line_to(hx, hy)
            set_c(ctx, OUTLINE)
            ctx.set_line_width(9)
            ctx.stroke()
            ctx.move_to(x, y)
            ctx.line_to(hx, hy)
            set_c(ctx, hexc("ffcf3f"))
            ctx.set_line_width(5)
            ctx.stroke()
        # body
        ctx.save()
        _body_clip(ctx, t, pp, -0.02)
        ctx.rectangle(0, 0, w, h)
        lit_fill(ctx, lv["body"], P(0, 1.12)[1], P(0, -0.05)[1], 0.3)
        ctx.new_path()
        for d in lv["decor"]:
            _decor(ctx, t, pp, lv, d)
        trim = WHITE if lv["body"] in (WHITE,) else lv["body"]
        _cab_window(ctx, t, pp, darker(lv["body"], 0.12) if lv["body"] != WHITE else hexc("e9eef2"))
        _details_common(ctx, t, pp, lv)
        # light from the upper left: a bright line just inside the top and left edges
        ctx.save()
        ctx.translate(2.2, 2.6)
        _union_path(ctx, pp)
        ctx.set_source_rgba(1, 1, 1, 0.45)
        ctx.set_line_width(3)
        ctx.stroke()
        ctx.restore()
        # shade on the lower edge
        ctx.move_to(0, P(0, 0.0)[1])
        ctx.line_to(w, P(0, 0.0)[1])
        ctx.set_source_rgba(0, 0, 0, 0.18)
        ctx.set_line_width(8)
        ctx.stroke()
        ctx.restore()
        # body's lower edge and arches, inside the chassis only
        ctx.save()
        _union_path(ctx, pp)
        ctx.clip()
        y0 = P(0, -0.02)[1]
        ctx.move_to(0, y0)
        ctx.line_to(w, y0)
        for wx in (REAR_X, FRONT_X):
            cx, cy = P(wx, AXLE_Y)
            circle(ctx, cx, cy, WHEEL_ARCH * PPM)
        ctx.restore()
        ctx.save()
        _union_path(ctx, pp)
        ctx.clip()
        ctx.rectangle(0, 0, w, y0)
        ctx.clip()
        ctx.move_to(0, y0)
        ctx.line_to(w, y0)
        for wx in (REAR_X, FRONT_X):
            cx, cy = P(wx, AXLE_Y)
            circle(ctx, cx, cy, WHEEL_ARCH * PPM)
        set_c(ctx, OUTLINE)
        ctx.set_line_width(OL)
        ctx.stroke()
        ctx.restore()
        _bumpers(ctx, pp)
        _exhaust(ctx)
        _above_decor(ctx, t, pp, lv)
    return fn


def _truck_name(t):
    return "truck.png" if t == 0 else "truck%d.png" % (t + 1)


for _t in range(14):
    art(_truck_name(_t))(draw_truck(_t))


# ----------------------------------------------------------------- wheels
# Each set: rim colour, spoke style, spoke count. Widths come from the manifest
# and never shrink with the set number (bigger wheels are faster and ride
# higher, but past 76 px they rear the trucks over when pulling away).
WHEELS = [
    (SILVER, "spokes", 5), (hexc("d63a2f"), "holes", 6), (GOLD, "star", 5), (BLUE, "spokes", 8),
    (WHITE, "dish", 0), (hexc("e8edf2"), "spokes", 6), (GREEN, "holes", 5), (ORANGE, "turbine", 3),
    (PURPLE, "star", 6), (RED, "spokes", 10), (GOLD, "mag", 6), (TEAL, "spokes", 6), (PINK, "dish", 0),
    (hexc("2a2d33"), "spokes", 12),
]


def draw_wheel(i):
    rim_c, style, n = WHEELS[i]

    def fn(ctx, w, h, lang):
        cx, cy = w / 2.0, h / 2.0
        r = w / 2.0 - OL / 2
        knobs = 14 + i // 2
        # tread knobs then the tyre body
        ctx.save()
        ctx.translate(cx, cy)
        for k in range(knobs):
            ctx.save()
            ctx.rotate(2 * math.pi * k / knobs)
            rrect(ctx, -r * 0.13, -r, r * 0.26, r * 0.2, 2)
            ctx.restore()
        set_c(ctx, OUTLINE)
        ctx.fill()
        for k in range(knobs):
            ctx.save()
            ctx.rotate(2 * math.pi * k / knobs)
            rrect(ctx, -r * 0.13 + 1.5, -r + 1.5, r * 0.26 - 3, r * 0.2, 1.5)
            ctx.restore()
        set_c(ctx, hexc("34363c"))
        ctx.fill()
        ctx.restore()
        circle(ctx, cx, cy, r * 0.88)
        set_c(ctx, OUTLINE)
        ctx.fill()
        circle(ctx, cx, cy, r * 0.88 - OL / 2)
        g = cairo.RadialGradient(cx - r * 0.2, cy - r * 0.25, r * 0.1, cx, cy, r * 0.9)
        g.add_color_stop_rgba(0, 0.33, 0.34, 0.38, 1)
        g.add_color_stop_rgba(1, 0.13, 0.14, 0.16, 1)
        ctx.set_source(g)
        ctx.fill()
        circle(ctx, cx, cy, r * 0.72)
        ctx.set_source_rgba(1, 1, 1, 0.12)
        ctx.set_line_width(2)
        ctx.stroke()
        # rim
        rr = r * 0.58
        circle(ctx, cx, cy, rr + 1.5)
        set_c(ctx, OUTLINE)
        ctx.fill()
        circle(ctx, cx, cy, rr)
        ctx.set_source(vgrad(cy - rr, cy + rr, [(0, lighter(rim_c, 0.45)), (1, darker(rim_c, 0.3))]))
        ctx.fill()
        dark = darker(rim_c, 0.55) if rim_c != hexc("2a2d33") else hexc("101114")
        ctx.save()
        ctx.translate(cx, cy)
        if style == "spokes":
            circle(ctx, 0, 0, rr * 0.82)
            set_c(ctx, dark)
            ctx.fill()
            for k in range(n):
                ctx.save()
                ctx.rotate(2 * math.pi * k / n)
                poly(ctx, [(-rr * 0.12, 0), (rr * 0.12, 0), (rr * 0.08, -rr * 0.84), (-rr * 0.08, -rr * 0.84)])
                ctx.restore()
            ctx.set_source(vgrad(-rr, rr, [(0, lighter(rim_c, 0.45)), (1, darker(rim_c, 0.2))]))
            ctx.fill()
        elif style == "holes":
            for k in range(n):
                a = 2 * math.pi * k / n
                circle(ctx, math.cos(a) * rr * 0.56, math.sin(a) * rr * 0.56, rr * 0.2)
            set_c(ctx, dark)
            ctx.fill()
        elif style == "star":
            circle(ctx, 0, 0, rr * 0.84)
            set_c(ctx, dark)
            ctx.fill()
            poly(ctx, star_pts(0, 0, rr * 0.86, rr * 0.36, n))
            ctx.set_source(vgrad(-rr, rr, [(0, lighter(rim_c, 0.5)), (1, darker(rim_c, 0.15))]))
            ctx.fill()
        elif style == "dish":
            circle(ctx, 0, 0, rr * 0.7)
            set_c(ctx, hexc("d8262a") if rim_c == WHITE else WHITE)
            ctx.set_line_width(rr * 0.14)
            ctx.stroke()
        elif style == "turbine":
            for k in range(8):
                ctx.save()
                ctx.rotate(2 * math.pi * k / 8)
                ctx.move_to(0, -rr * 0.25)
                ctx.curve_to(rr * 0.3, -rr * 0.4, rr * 0.4, -rr * 0.6, rr * 0.2, -rr * 0.85)
                ctx.restore()
            set_c(ctx, dark)
            ctx.set_line_width(rr * 0.12)
            ctx.stroke()
        elif style == "mag":
            for k in range(n):
                ctx.save()
                ctx.rotate(2 * math.pi * k / n)
                rrect(ctx, -rr * 0.13, -rr * 0.82, rr * 0.26, rr * 0.5, rr * 0.1)
                ctx.restore()
            set_c(ctx, dark)
            ctx.fill()
        # hub with bolts
        circle(ctx, 0, 0, rr * 0.3)
        set_c(ctx, OUTLINE)
        ctx.fill()
        circle(ctx, 0, 0, rr * 0.3 - 1.5)
        ctx.set_source(vgrad(-rr * 0.3, rr * 0.3, [(0, (0.95, 0.96, 0.98, 1)), (1, (0.55, 0.57, 0.6, 1))]))
        ctx.fill()
        for k in range(5):
            a = 2 * math.pi * k / 5 - math.pi / 2
            circle(ctx, math.cos(a) * rr * 0.17, math.sin(a) * rr * 0.17, max(1.0, rr * 0.045))
        set_c(ctx, hexc("3a3d44"))
        ctx.fill()
        ctx.restore()
        highlight_arc(ctx, cx, cy, rr * 0.9, max(1.5, rr * 0.09), 0.55)
        highlight_arc(ctx, cx, cy, r * 0.8, max(1.5, r * 0.06), 0.18)
    return fn


for _i in range(14):
    art("wheel.png" if _i == 0 else "wheel%d.png" % (_i + 1))(draw_wheel(_i))


@art("rearlight.png")
def rearlight(ctx, w, h, lang):
    cx, cy = w / 2.0, h / 2.0
    g = cairo.RadialGradient(cx, cy, 0, cx, cy, w / 2.0)
    g.add_color_stop_rgba(0, 1, 0.95, 0.85, 1)
    g.add_color_stop_rgba(0.25, 1, 0.25, 0.15, 0.95)
    g.add_color_stop_rgba(1, 1, 0.1, 0.05, 0)
    ctx.set_source(g)
    ctx.paint()
