"""The one look every picture shares: palette, outline weight, light direction,
and the small drawing primitives built on them.

Every drawing works in design pixels (the 1080x720 "ipad" set); the generator
renders the same drawing at scale 0.5 for the "iphone" set. Light comes from the
upper left: highlights sit on upper-left edges, shade on lower-right ones.
"""
import math

import cairo

# Outline: one colour and one weight for everything.
OUTLINE = (0.16, 0.10, 0.07)
OL = 4.0


def hexc(s, a=1.0):
    s = s.lstrip("#")
    return (int(s[0:2], 16) / 255.0, int(s[2:4], 16) / 255.0, int(s[4:6], 16) / 255.0, a)


def mix(c1, c2, t):
    return tuple(c1[i] + (c2[i] - c1[i]) * t for i in range(4))


def lighter(c, t=0.35):
    return mix(c, (1, 1, 1, c[3]), t)


def darker(c, t=0.3):
    return mix(c, (0, 0, 0, c[3]), t)


def alpha(c, a):
    return (c[0], c[1], c[2], a)


# Palette.
SKY_TOP = hexc("3f9de8")
SKY_LOW = hexc("c4ecff")
GRASS = hexc("62b93f")
GRASS_DARK = hexc("3d8a2a")
GRASS_LIGHT = hexc("9fe06a")
EARTH = hexc("a8683a")
EARTH_DARK = hexc("74462a")
EARTH_LIGHT = hexc("cf9158")
WOOD = hexc("c98a4b")
WOOD_DARK = hexc("8c5a2c")
WOOD_LIGHT = hexc("eab676")
GOLD = hexc("ffc928")
GOLD_DARK = hexc("d38b0c")
GOLD_LIGHT = hexc("fff2a0")
SILVER = hexc("c9d3dc")
RED = hexc("e8432d")
ORANGE = hexc("f6931e")
YELLOW = hexc("ffd83a")
GREEN = hexc("45b53a")
TEAL = hexc("22b3b0")
BLUE = hexc("2e8ae6")
NAVY = hexc("24477a")
PURPLE = hexc("8d58c9")
PINK = hexc("f26ca7")
WHITE = hexc("ffffff")
CREAM = hexc("fff4d8")
STEEL = hexc("9aa6b2")
DARK = hexc("3a3f47")
BLACK = hexc("1e2126")
GLASS = hexc("9fdcff")
TEXT_RED = hexc("c62900")  # the game's text colour (198, 41, 0)

EN_FACE = "DejaVu Sans"
EN_COND = "DejaVu Sans Condensed"
CN_FACE = "WenQuanYi Micro Hei"


# ----------------------------------------------------------------- paths
def rrect(ctx, x, y, w, h, r):
    r = max(0.0, min(r, w / 2.0, h / 2.0))
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def poly(ctx, pts, close=True):
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)
    if close:
        ctx.close_path()


def circle(ctx, x, y, r):
    ctx.new_sub_path()
    ctx.arc(x, y, r, 0, 2 * math.pi)
    ctx.close_path()


def star_pts(cx, cy, r_out, r_in, n=5, rot=-math.pi / 2):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def smooth_closed(ctx, pts, tension=0.5):
    """A closed Catmull-Rom curve through pts."""
    n = len(pts)
    ctx.move_to(*pts[0])
    for i in range(n):
        p0, p1, p2, p3 = pts[(i - 1) % n], pts[i], pts[(i + 1) % n], pts[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) * tension / 3, p1[1] + (p2[1] - p0[1]) * tension / 3)
        c2 = (p2[0] - (p3[0] - p1[0]) * tension / 3, p2[1] - (p3[1] - p1[1]) * tension / 3)
        ctx.curve_to(c1[0], c1[1], c2[0], c2[1], p2[0], p2[1])
    ctx.close_path()


# ----------------------------------------------------------------- paint
def set_c(ctx, c):
    ctx.set_source_rgba(*c)


def vgrad(y0, y1, stops):
    g = cairo.LinearGradient(0, y0, 0, y1)
    for t, c in stops:
        g.add_color_stop_rgba(t, *c)
    return g


def lit_fill(ctx, base, y0, y1, amount=0.28):
    """Fills the current path with base, lighter at the top and darker at the bottom."""
    ctx.set_source(vgrad(y0, y1, [(0, lighter(base, amount)), (0.55, base), (1, darker(base, amount * 0.7))]))
    ctx.fill_preserve()


def outline(ctx, width=OL, c=OUTLINE):
    set_c(ctx, c)
    ctx.set_line_width(width)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke()


def fill_outline(ctx, c, width=OL):
    set_c(ctx, c)
    ctx.fill_preserve()
    outline(ctx, width)


def shape(ctx, path_fn, base, y0, y1, amount=0.28, width=OL):
    """Outline outside, lit fill inside: the stroke is drawn first at twice the
    weight so the fill covers its inner half."""
    path_fn()
    outline(ctx, width * 2)
    path_fn()
    lit_fill(ctx, base, y0, y1, amount)
    ctx.new_path()


def highlight_arc(ctx, cx, cy, r, width, a=0.55):
    """A soft highlight on the upper-left of a round thing."""
    ctx.save()
    ctx.set_source_rgba(1, 1, 1, a)
    ctx.set_line_width(width)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.arc(cx, cy, r, math.radians(195), math.radians(255))
    ctx.stroke()
    ctx.restore()


def gloss(ctx, x, y, w, h, r, a=0.35):
    """The glossy band across the upper part of a rounded button."""
    ctx.save()
    rrect(ctx, x + w * 0.06, y + h * 0.08, w * 0.88, h * 0.42, r * 0.8)
    ctx.set_source(vgrad(y, y + h * 0.5, [(0, (1, 1, 1, a)), (1, (1, 1, 1, 0.04))]))
    ctx.fill()
    ctx.restore()


def drop_shadow(ctx, path_fn, dx=3, dy=4, a=0.25):
    ctx.save()
    ctx.translate(dx, dy)
    path_fn()
    ctx.set_source_rgba(0, 0, 0, a)
    ctx.fill()
    ctx.restore()


# ----------------------------------------------------------------- text
def _face(ctx, lang, condensed=False):
    if lang == "cn":
        ctx.select_font_face(CN_FACE, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    else:
        ctx.select_font_face(EN_COND if condensed else EN_FACE, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)


def text_extent(ctx, s, size, lang="en", condensed=False):
    _face(ctx, lang, condensed)
    ctx.set_font_size(size)
    return ctx.text_extents(s)


def text(ctx, s, cx, cy, size, fill=WHITE, lang="en", max_w=None, ol=OL, condensed=False,
         ol_color=OUTLINE, shadow=True, align="center"):
    """Outlined bold text centred on (cx, cy); shrinks to max_w. Returns the width used."""
    ctx.save()
    _face(ctx, lang, condensed)
    ctx.set_font_size(size)
    ext = ctx.text_extents(s)
    if max_w and ext.width > max_w:
        size = size * max_w / ext.width
        ctx.set_font_size(size)
        ext = ctx.text_extents(s)
    if align == "left":
        x = cx - ext.x_bearing
    else:
        x = cx - ext.width / 2 - ext.x_bearing
    y = cy - ext.height / 2 - ext.y_bearing
    if shadow:
        ctx.move_to(x + size * 0.04, y + size * 0.07)
        ctx.text_path(s)
        ctx.set_source_rgba(0, 0, 0, 0.3)
        ctx.fill()
    if ol:
        ctx.move_to(x, y)
        ctx.text_path(s)
        set_c(ctx, ol_color)
        ctx.set_line_width(ol * 2)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.stroke()
    ctx.move_to(x, y)
    ctx.text_path(s)
    if isinstance(fill, tuple):
        top, bottom = y + ext.y_bearing, y + ext.y_bearing + ext.height
        ctx.set_source(vgrad(top, bottom, [(0, lighter(fill, 0.25)), (1, darker(fill, 0.08))]))
    else:
        ctx.set_source(fill)
    ctx.fill()
    ctx.restore()
    return ext.width


# ----------------------------------------------------------------- common pieces
def coin(ctx, cx, cy, r, face=GOLD, symbol="star"):
    """A shiny coin: rim, face, embossed symbol, glint."""
    circle(ctx, cx, cy, r)
    outline(ctx, OL * 2)
    circle(ctx, cx, cy, r)
    ctx.set_source(vgrad(cy - r, cy + r, [(0, lighter(face, 0.45)), (0.5, face), (1, darker(face, 0.25))]))
    ctx.fill()
    circle(ctx, cx, cy, r * 0.74)
    ctx.set_source(vgrad(cy - r, cy + r, [(0, darker(face, 0.15)), (1, lighter(face, 0.35))]))
    ctx.fill()
    if symbol == "star":
        poly(ctx, star_pts(cx, cy + r * 0.02, r * 0.55, r * 0.24))
        ctx.set_source(vgrad(cy - r * 0.5, cy + r * 0.5, [(0, lighter(face, 0.6)), (1, face)]))
        ctx.fill_preserve()
        set_c(ctx, darker(face, 0.35))
        ctx.set_line_width(max(1.5, r * 0.06))
        ctx.stroke()
    highlight_arc(ctx, cx, cy, r * 0.86, max(2.0, r * 0.12), 0.75)
    # glint
    ctx.save()
    ctx.translate(cx - r * 0.42, cy - r * 0.45)
    ctx.set_source_rgba(1, 1, 1, 0.9)
    poly(ctx, star_pts(0, 0, r * 0.22, r * 0.05, 4, 0))
    ctx.fill()
    ctx.restore()


def big_star(ctx, cx, cy, r, fill=GOLD):
    pts = star_pts(cx, cy + r * 0.06, r, r * 0.5)

    def p():
        ctx.move_to(*pts[0])
        for q in pts[1:]:
            ctx.line_to(*q)
        ctx.close_path()

    p()
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    outline(ctx, OL * 2)
    p()
    ctx.set_source(vgrad(cy - r, cy + r, [(0, lighter(fill, 0.5)), (0.5, fill), (1, darker(fill, 0.2))]))
    ctx.fill()
    # upper-left facet highlight
    ctx.save()
    poly(ctx, [(cx, cy + r * 0.06), pts[0], pts[9], pts[8]])
    ctx.set_source_rgba(1, 1, 1, 0.28)
    ctx.fill()
    ctx.restore()


def play_icon(ctx, cx, cy, s, fill=WHITE):
    """A video 'play' badge."""
    rrect(ctx, cx - s, cy - s * 0.72, 2 * s, 1.44 * s, s * 0.3)
    outline(ctx, OL * 2)
    rrect(ctx, cx - s, cy - s * 0.72, 2 * s, 1.44 * s, s * 0.3)
    lit_fill(ctx, RED, cy - s, cy + s)
    ctx.new_path()
    poly(ctx, [(cx - s * 0.3, cy - s * 0.42), (cx + s * 0.45, cy), (cx - s * 0.3, cy + s * 0.42)])
    set_c(ctx, fill)
    ctx.fill()


def padlock(ctx, cx, cy, w, h):
    bw, bh = w, h * 0.58
    by = cy + h / 2 - bh
    # shackle
    ctx.save()
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    ctx.arc(cx, by, w * 0.3, math.pi, 0)
    ctx.line_to(cx + w * 0.3, by + 4)
    ctx.move_to(cx - w * 0.3, by + 4)
    ctx.line_to(cx - w * 0.3, by)
    set_c(ctx, OUTLINE)
    ctx.set_line_width(w * 0.16 + OL * 2)
    ctx.stroke()
    ctx.arc(cx, by, w * 0.3, math.pi, 0)
    ctx.line_to(cx + w * 0.3, by + 4)
    ctx.move_to(cx - w * 0.3, by + 4)
    ctx.line_to(cx - w * 0.3, by)
    set_c(ctx, SILVER)
    ctx.set_line_width(w * 0.16)
    ctx.stroke()
    ctx.restore()
    shape(ctx, lambda: rrect(ctx, cx - bw / 2, by, bw, bh, w * 0.14), GOLD, by, by + bh)
    # keyhole
    circle(ctx, cx, by + bh * 0.42, w * 0.09)
    poly(ctx, [(cx - w * 0.05, by + bh * 0.45), (cx + w * 0.05, by + bh * 0.45), (cx + w * 0.07, by + bh * 0.78),
               (cx - w * 0.07, by + bh * 0.78)])
    set_c(ctx, darker(GOLD_DARK, 0.4))
    ctx.fill()
    gloss(ctx, cx - bw / 2, by, bw, bh, w * 0.14, 0.3)


def panel(ctx, x, y, w, h, r=18, base=WOOD, planks=True):
    """A wooden board with planks and nail heads."""
    def p():
        rrect(ctx, x, y, w, h, r)
    drop_shadow(ctx, p, 3, 5, 0.22)
    p()
    outline(ctx, OL * 2)
    p()
    lit_fill(ctx, base, y, y + h, 0.18)
    ctx.new_path()
    if planks:
        ctx.save()
        p()
        ctx.clip()
        n = max(1, int(round(h / 46.0)))
        for i in range(1, n):
            yy = y + h * i / n
            ctx.move_to(x, yy)
            ctx.line_to(x + w, yy)
            set_c(ctx, darker(base, 0.25))
            ctx.set_line_width(2.5)
            ctx.stroke()
            ctx.move_to(x, yy + 2.5)
            ctx.line_to(x + w, yy + 2.5)
            set_c(ctx, alpha(lighter(base, 0.3), 0.6))
            ctx.set_line_width(1.5)
            ctx.stroke()
        # grain
        for i in range(int(w // 37)):
            gx = x + 18 + i * 37 + (i * 13) % 11
            gy = y + ((i * 29) % max(1, int(h - 20))) + 10
            ctx.move_to(gx, gy)
            ctx.curve_to(gx + 8, gy - 2, gx + 16, gy + 2, gx + 26, gy)
            set_c(ctx, alpha(darker(base, 0.2), 0.5))
            ctx.set_line_width(1.5)
            ctx.stroke()
        ctx.restore()
    # inner bevel
    rrect(ctx, x + 6, y + 6, w - 12, h - 12, max(2, r - 6))
    set_c(ctx, alpha(lighter(base, 0.4), 0.5))
    ctx.set_line_width(2)
    ctx.stroke()
    for nx, ny in ((x + 14, y + 14), (x + w - 14, y + 14), (x + 14, y + h - 14), (x + w - 14, y + h - 14)):
        if w > 80 and h > 50:
            circle(ctx, nx, ny, 4)
            set_c(ctx, darker(base, 0.45))
            ctx.fill()
            circle(ctx, nx - 1, ny - 1, 1.6)
            set_c(ctx, alpha(WHITE, 0.6))
            ctx.fill()


def button_base(ctx, x, y, w, h, base, r=None):
    """The candy button every screen uses: shadow, outline, lit body, gloss."""
    if r is None:
        r = min(h * 0.42, 26)

    def p():
        rrect(ctx, x, y, w, h, r)
    drop_shadow(ctx, p, 0, 5, 0.28)
    p()
    outline(ctx, OL * 2)
    p()
    lit_fill(ctx, base, y, y + h, 0.3)
    ctx.new_path()
    # bottom lip
    ctx.save()
    p()
    ctx.clip()
    rrect(ctx, x - 2, y + h * 0.8, w + 4, h * 0.3, 4)
    set_c(ctx, alpha(darker(base, 0.3), 0.55))
    ctx.fill()
    ctx.restore()
    gloss(ctx, x, y, w, h, r, 0.38)


def round_button(ctx, cx, cy, rad, base):
    def p():
        circle(ctx, cx, cy, rad)
    drop_shadow(ctx, p, 0, 4, 0.28)
    p()
    outline(ctx, OL * 2)
    p()
    ctx.set_source(vgrad(cy - rad, cy + rad, [(0, lighter(base, 0.35)), (0.6, base), (1, darker(base, 0.28))]))
    ctx.fill()
    ctx.save()
    ctx.translate(cx, cy - rad * 0.38)
    ctx.scale(1, 0.55)
    circle(ctx, 0, 0, rad * 0.78)
    ctx.restore()
    ctx.set_source(vgrad(cy - rad, cy, [(0, (1, 1, 1, 0.45)), (1, (1, 1, 1, 0.03))]))
    ctx.fill()
