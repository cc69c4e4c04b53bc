"""Pictures of the screens: titles, boards, backgrounds, the chapter and level
pieces, the garage, the menus' round buttons, the splash, about, revive and
result pieces."""
import math

import cairo

from .registry import art
from . import icons, trucks
from .scenery import _ridge, _ridge_y, _round_tree, _sky, cloud_shape, _tree, _pine
from .style import (OL, OUTLINE, BLACK, BLUE, CREAM, DARK, EARTH, EARTH_DARK, GOLD, GOLD_DARK, GRASS, GRASS_DARK,
                    GRASS_LIGHT, GREEN, NAVY, ORANGE, PINK, PURPLE, RED, SILVER, STEEL, TEAL, TEXT_RED, WHITE, WOOD,
                    WOOD_DARK, WOOD_LIGHT, YELLOW, alpha, big_star, button_base, circle, coin, darker, drop_shadow,
                    gloss, hexc, lighter, lit_fill, mix, outline, padlock, panel, play_icon, poly, round_button, rrect,
                    set_c, shape, star_pts, text, vgrad)


def _t(lang, en, cn):
    return cn if lang == "cn" else en


# ----------------------------------------------------------------- ribbons and titles
def ribbon(ctx, x, y, w, h, colour):
    """A banner with folded tails behind both ends."""
    tail = h * 0.7
    for sx in (-1, 1):
        ex = x if sx < 0 else x + w
        pts = [(ex - sx * tail * 0.2, y + h * 0.3), (ex + sx * tail, y + h * 0.3), (ex + sx * tail * 0.6, y + h * 0.8),
               (ex + sx * tail, y + h * 1.3), (ex - sx * tail * 0.2, y + h * 1.3)]
        shape(ctx, lambda pts=pts: poly(ctx, pts), darker(colour, 0.25), y, y + h * 1.3, 0.2)
        poly(ctx, [(ex, y + h), (ex - sx * tail * 0.2, y + h * 1.3), (ex - sx * tail * 0.2, y + h)])
        set_c(ctx, darker(colour, 0.55))
        ctx.fill()

    def p():
        ctx.move_to(x, y)
        ctx.curve_to(x + w * 0.3, y - h * 0.12, x + w * 0.7, y - h * 0.12, x + w, y)
        ctx.line_to(x + w, y + h)
        ctx.curve_to(x + w * 0.7, y + h * 0.88, x + w * 0.3, y + h * 0.88, x, y + h)
        ctx.close_path()
    drop_shadow(ctx, p, 0, 5, 0.25)
    shape(ctx, p, colour, y, y + h, 0.3)
    ctx.move_to(x + 8, y + 7)
    ctx.curve_to(x + w * 0.3, y - h * 0.04, x + w * 0.7, y - h * 0.04, x + w - 8, y + 7)
    set_c(ctx, alpha(WHITE, 0.35))
    ctx.set_line_width(3)
    ctx.stroke()


def _title(en, cn, colour, size, fill=GOLD):
    def fn(ctx, w, h, lang):
        bw = w * 0.76
        bh = h * 0.62
        ribbon(ctx, (w - bw) / 2, h * 0.12, bw, bh, colour)
        text(ctx, _t(lang, en, cn), w / 2, h * 0.12 + bh * 0.47, size * (1.05 if lang == "cn" else 1.0), fill,
             lang=lang, max_w=bw - 30)
    return fn


art("paused.png")(_title("PAUSED", "暂停", BLUE, 54))
art("congratulations.png")(_title("CONGRATULATIONS!", "恭喜过关！", GREEN, 52))
art("goodjob.png")(_title("GOOD JOB! ALL CLEAR!", "太棒了！全部通关！", PURPLE, 50))
art("gameover_fail.png")(_title("FELL INTO A PIT!", "掉进坑里了！", RED, 50, fill=WHITE))
art("gameover_crash.png")(_title("TRUCK CRASHED!", "卡车撞毁了！", RED, 50, fill=WHITE))
art("gameover_time_isup.png")(_title("TIME IS UP!", "时间到！", ORANGE, 52, fill=WHITE))
art("accountSetting.png")(_title("ACCOUNT", "账号设置", TEAL, 40, fill=WHITE))


@art("main_title.png")
def main_title(ctx, w, h, lang):
    ribbon(ctx, w * 0.2, h * 0.66, w * 0.6, h * 0.22, RED)
    text(ctx, _t(lang, "70 LEVELS OF ROUGH ROAD", "七十关坎坷长路"), w / 2, h * 0.66 + h * 0.1, h * 0.11, WHITE,
         lang=lang, max_w=w * 0.56)
    ctx.save()
    ctx.translate(w / 2, h * 0.36)
    ctx.rotate(math.radians(-3))
    big = _t(lang, "TRUCK TREK", "卡车大冒险")
    size = h * (0.44 if lang == "en" else 0.42)
    text(ctx, big, 0, 6, size, darker(ORANGE, 0.3), lang=lang, max_w=w * 0.92, ol=OL * 2.5, shadow=False)
    text(ctx, big, 0, 0, size, GOLD, lang=lang, max_w=w * 0.92, ol=OL * 2)
    ctx.restore()


# Every level runs through the same green hills: the chapters are named and
# drawn by number, so that their boards promise no scenery the levels lack.
CHAPTERS = [("CHAPTER %d" % k, "第%s章" % "一二三四五六七"[k - 1]) for k in range(1, 8)]


def _chapter_name(k):
    en, cn = CHAPTERS[k - 1]

    def fn(ctx, w, h, lang):
        shape(ctx, lambda: rrect(ctx, 4, 4, w - 8, h - 12, 12), WOOD_DARK, 4, h - 8, 0.25)
        text(ctx, _t(lang, en, cn), w / 2, h / 2 - 3, h * 0.48, CREAM, lang=lang, max_w=w - 30)
    return fn


for _k in range(1, 8):
    art("chaptername%d.png" % _k)(_chapter_name(_k))


# ----------------------------------------------------------------- boards with text
def _notice(en, cn, size, icon=None):
    def fn(ctx, w, h, lang):
        panel(ctx, 6, 6, w - 12, h - 16, r=22, base=WOOD)
        left = 30
        if icon:
            icon(ctx, 30 + h * 0.3, h / 2 - 5, h * 0.5)
            left = 40 + h * 0.6
        lines = _t(lang, en, cn).split("\n")
        for i, line in enumerate(lines):
            y = h / 2 - 5 + (i - (len(lines) - 1) / 2.0) * size * 1.25
            text(ctx, line, (left + w - 30) / 2, y, size, CREAM, lang=lang, max_w=w - 30 - left)
    return fn


def _tv(ctx, cx, cy, s):
    shape(ctx, lambda: rrect(ctx, cx - s * 0.5, cy - s * 0.36, s, s * 0.72, 8), DARK, cy - s, cy + s, 0.3)
    play_icon(ctx, cx, cy, s * 0.24)


art("exitnotice.png")(_notice("DO YOU WANT TO QUIT\nTHE GAME?", "确定要退出游戏吗？", 34))
art("adtime.png")(_notice("AN AD IS COMING UP...", "即将播放广告……", 38, _tv))


@art("choose_steer.png")
def steer_panel(ctx, w, h, lang):
    panel(ctx, 8, 8, w - 16, h - 20, r=30, base=WOOD)
    ribbon(ctx, w * 0.16, 26, w * 0.68, 70, BLUE)
    text(ctx, _t(lang, "HOW DO YOU WANT TO DRIVE?", "请选择操控方式"), w / 2, 26 + 33, 36, WHITE, lang=lang,
         max_w=w * 0.62)


def _phone(ctx, cx, cy, pw, ph, angle, screen_fn):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(angle)
    shape(ctx, lambda: rrect(ctx, -pw / 2, -ph / 2, pw, ph, 16), DARK, -ph / 2, ph / 2, 0.3)
    rrect(ctx, -pw / 2 + 14, -ph / 2 + 10, pw - 28, ph - 20, 6)
    ctx.set_source(vgrad(-ph / 2, ph / 2, [(0, hexc("8fd3ff")), (1, hexc("d5f1ff"))]))
    ctx.fill()
    screen_fn(ctx, pw - 28, ph - 20)
    ctx.restore()


def _steer_card(en, cn, colour, kind):
    def fn(ctx, w, h, lang):
        def p():
            rrect(ctx, 8, 8, w - 16, h - 20, 26)
        drop_shadow(ctx, p, 0, 6, 0.3)
        shape(ctx, p, CREAM, 8, h - 12, 0.15)
        rrect(ctx, 20, 20, w - 40, h * 0.6, 18)
        ctx.set_source(vgrad(20, 20 + h * 0.6, [(0, lighter(colour, 0.5)), (1, lighter(colour, 0.15))]))
        ctx.fill()

        def ground(ctx2, sw, sh):
            rrect(ctx2, -sw / 2, sh * 0.15, sw, sh * 0.35, 0)
            set_c(ctx2, GRASS)
            ctx2.fill()
            circle(ctx2, -sw * 0.1, sh * 0.06, sh * 0.12)
            set_c(ctx2, RED)
            ctx2.fill()

        if kind == "tilt":
            _phone(ctx, w / 2, 20 + h * 0.3, w * 0.62, w * 0.34, math.radians(-14), ground)
            for mid in (0.0, math.pi):
                for col, lw in ((OUTLINE, 12), (YELLOW, 6)):
                    ctx.new_path()
                    ctx.arc(w / 2, 20 + h * 0.3, w * 0.36, mid - 0.35, mid + 0.35)
                    set_c(ctx, col)
                    ctx.set_line_width(lw)
                    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
                    ctx.stroke()
        else:
            def buttons(ctx2, sw, sh):
                ground(ctx2, sw, sh)
                for bx, by, c in ((-0.38, 0.28, GREEN), (-0.38, -0.05, RED), (0.38, 0.28, BLUE), (0.38, -0.05, BLUE)):
                    circle(ctx2, bx * sw, by * sh, sh * 0.13)
                    set_c(ctx2, OUTLINE)
                    ctx2.fill()
                    circle(ctx2, bx * sw, by * sh, sh * 0.13 - 2)
                    set_c(ctx2, c)
                    ctx2.fill()
            _phone(ctx, w / 2, 20 + h * 0.3, w * 0.66, w * 0.36, 0, buttons)
        text(ctx, _t(lang, en, cn), w / 2, h * 0.8, h * 0.12, colour, lang=lang, max_w=w - 50)
    return fn


art("choose_steer_tilt.png")(_steer_card("TILT", "重力感应", ORANGE, "tilt"))
art("choose_steer_touch.png")(_steer_card("BUTTONS", "按键操控", GREEN, "touch"))


@art("unlock_board.png")
def reward_board(ctx, w, h, lang):
    panel(ctx, 8, 40, w - 16, h - 56, r=30, base=WOOD)
    # sunburst behind the prize
    ctx.save()
    rrect(ctx, 30, 110, w - 60, h - 170, 20)
    ctx.clip()
    cx, cy = w / 2, h / 2 + h * 0.06
    ctx.rectangle(0, 0, w, h)
    set_c(ctx, hexc("ffe9a8"))
    ctx.fill()
    for k in range(16):
        a0 = k * math.pi / 8
        poly(ctx, [(cx, cy), (cx + 600 * math.cos(a0), cy + 600 * math.sin(a0)),
                   (cx + 600 * math.cos(a0 + math.pi / 16), cy + 600 * math.sin(a0 + math.pi / 16))])
    set_c(ctx, hexc("ffd56a"))
    ctx.fill()
    ctx.restore()
    rrect(ctx, 30, 110, w - 60, h - 170, 20)
    outline(ctx, 3)
    ribbon(ctx, w * 0.12, 20, w * 0.76, 70, RED)
    text(ctx, _t(lang, "FREE GIFT!", "免费奖励！"), w / 2, 20 + 33, 40, GOLD, lang=lang, max_w=w * 0.66)


# ----------------------------------------------------------------- account
@art("accountBoard.png")
def account_board(ctx, w, h, lang):
    panel(ctx, 8, 8, w - 16, h - 20, r=30, base=WOOD)


@art("accountEdit.png")
def edit_box(ctx, w, h, lang):
    def p():
        rrect(ctx, 3, 3, w - 6, h - 8, 12)
    p()
    outline(ctx, OL * 2)
    p()
    set_c(ctx, hexc("fffdf6"))
    ctx.fill()
    rrect(ctx, 6, 6, w - 12, 10, 6)
    set_c(ctx, alpha(BLACK, 0.1))
    ctx.fill()


# ----------------------------------------------------------------- chapter and level selection
@art("chapter_board.png")
def chapter_board(ctx, w, h, lang):
    panel(ctx, 6, 6, w - 12, h - 16, r=28, base=WOOD)
    rrect(ctx, 24, 64, w - 48, h - 150, 14)
    set_c(ctx, alpha(darker(WOOD, 0.35), 0.8))
    ctx.fill()
    rrect(ctx, 24, h - 80, w - 48, 52, 14)
    set_c(ctx, alpha(darker(WOOD, 0.35), 0.8))
    ctx.fill()


def _scene_frame(ctx, w, h, draw):
    ctx.save()
    rrect(ctx, 4, 4, w - 8, h - 8, 14)
    ctx.clip()
    draw()
    ctx.restore()
    rrect(ctx, 4, 4, w - 8, h - 8, 14)
    outline(ctx, OL)


def _chapter_picture(k):
    """The levels' own green hills on every board; only the truck differs."""
    def fn(ctx, w, h, lang):
        def scene():
            ctx.rectangle(0, 0, w, h)
            ctx.set_source(vgrad(0, h, [(0, hexc("56b4f0")), (1, hexc("d6f2ff"))]))
            ctx.fill()
            _ridge(ctx, w, h, h * 0.62, 16, [(1, 0.6, 0.5), (3, 0.4, 1.5)], hexc("8fd06a"), outline_a=0.5)
            _ridge(ctx, w, h, h * 0.78, 12, [(2, 0.6, 2.5), (5, 0.3, 0.4)], hexc("5fb845"), outline_a=1.0)
            ctx.save()
            ctx.translate(w * 0.72, h * 0.5)
            ctx.scale(0.42, 0.42)
            _tree("oak")(ctx, 200, 260, "en")
            ctx.restore()
            # a small truck on the hill
            ctx.save()
            ctx.translate(w * 0.3, h * 0.66)
            ctx.rotate(math.radians(-8))
            ctx.scale(0.42, 0.42)
            ctx.translate(-124, -76)
            trucks.draw_truck(k - 1)(ctx, 248, 152, "en")
            for wx in (-80, 80):
                ctx.save()
                ctx.translate(124 + wx - 34, 76 + 32 - 34)
                trucks.draw_wheel(2)(ctx, 68, 68, "en")
                ctx.restore()
            ctx.restore()
        _scene_frame(ctx, w, h, scene)
    return fn


for _k in range(1, 8):
    art("chapter_board%d.png" % _k)(_chapter_picture(_k))


@art("chapter_name_board_1.png")
def chapter_name_board(ctx, w, h, lang):
    for x in (w * 0.2, w * 0.8):
        ctx.move_to(x, 0)
        ctx.line_to(x, 20)
        set_c(ctx, OUTLINE)
        ctx.set_line_width(6)
        ctx.stroke()
    panel(ctx, 6, 12, w - 12, h - 20, r=18, base=WOOD_LIGHT, planks=False)


@art("lock.png")
def lock_pic(ctx, w, h, lang):
    padlock(ctx, w / 2, h / 2 + 2, w - 14, h - 12)


@art("video.png")
def video_pic(ctx, w, h, lang):
    play_icon(ctx, w / 2, h / 2, w * 0.42)


@art("yellowstar.png", "yellowstarbig.png")
def yellow_star(ctx, w, h, lang):
    big_star(ctx, w / 2, h / 2, w / 2 - OL * 1.5)


@art("greystarbig.png")
def grey_star(ctx, w, h, lang):
    big_star(ctx, w / 2, h / 2, w / 2 - OL * 1.5, fill=hexc("a9b2bb"))


def _level_tile(stars):
    """A level's board; the number (digit cells 36x64) is drawn 0.1 of the height
    above the centre, the stars sit below it."""
    def fn(ctx, w, h, lang):
        base = hexc("2f8fd8") if stars is not None else hexc("8d99a6")
        def p():
            rrect(ctx, 6, 6, w - 12, h - 16, 22)
        drop_shadow(ctx, p, 0, 6, 0.3)
        p()
        outline(ctx, OL * 2)
        p()
        lit_fill(ctx, base, 6, h - 10, 0.3)
        ctx.new_path()
        gloss(ctx, 6, 6, w - 12, h - 16, 22, 0.3)
        rrect(ctx, 18, 18, w - 36, h * 0.56, 16)
        set_c(ctx, alpha(darker(base, 0.35), 0.55))
        ctx.fill()
        if stars is None:
            padlock(ctx, w / 2, h * 0.42, 50, 62)
            return
        for i in range(3):
            sx = w / 2 + (i - 1) * 38
            sy = h * 0.8 - (6 if i == 1 else 0)
            big_star(ctx, sx, sy, 17, fill=GOLD if i < stars else hexc("5a6a7a"))
    return fn


art("lockboard.png")(_level_tile(None))
for _s in range(4):
    art("%dstarboard.png" % _s)(_level_tile(_s))


@art("background_level.png")
def background_level(ctx, w, h, lang):
    _sky(ctx, w, h)
    for cx, cy, cw, ch in ((0.5, 0.1, 260, 90), (0.85, 0.2, 220, 80), (0.3, 0.28, 180, 64)):
        cloud_shape(ctx, w * cx - cw / 2, h * cy, cw, ch,
                    [(0.25, 0.55, 0.35), (0.45, 0.35, 0.45), (0.7, 0.5, 0.38)], a=0.8)
    _ridge(ctx, w, h, h * 0.6, 60, [(2, 0.5, 0.3), (5, 0.3, 1.1)], hexc("8fcf73"), outline_a=0.5)
    for i in range(9):
        x = (i * 151 + 60) % w
        _round_tree(ctx, x, _ridge_y(x, w, h * 0.75, 40, [(3, 0.5, 1.0), (7, 0.2, 0.3)]) + 4, 16 + (i % 3) * 5,
                    hexc("4f9f3f"))
    _ridge(ctx, w, h, h * 0.75, 40, [(3, 0.5, 1.0), (7, 0.2, 0.3)], hexc("5fb845"), outline_a=0.8)
    _ridge(ctx, w, h, h * 0.9, 22, [(4, 0.6, 0.2), (9, 0.2, 1.0)], hexc("4a9d39"), outline_a=0.8)


# ----------------------------------------------------------------- garage
@art("background_wall.png")
def garage_wall(ctx, w, h, lang):
    """The back wall and floor seen through the garage door; the item stands on
    the floor line (the wall is centred on the item's height)."""
    floor = 322
    ctx.rectangle(0, 0, w, floor)
    ctx.set_source(vgrad(0, floor, [(0, hexc("b86a48")), (1, hexc("9c5438"))]))
    ctx.fill()
    for row in range(int(floor / 30) + 1):
        y = row * 30
        ctx.move_to(0, y)
        ctx.line_to(w, y)
        off = 0 if row % 2 else 40
        for k in range(-1, int(w / 80) + 1):
            ctx.move_to(k * 80 + off, y)
            ctx.line_to(k * 80 + off, y + 30)
    set_c(ctx, alpha(hexc("6e3622"), 0.7))
    ctx.set_line_width(3)
    ctx.stroke()
    # pegboard with tools
    rrect(ctx, w * 0.3, 40, w * 0.4, 150, 8)
    set_c(ctx, hexc("d8b07a"))
    ctx.fill_preserve()
    outline(ctx, 3)
    for i in range(20):
        for j in range(7):
            circle(ctx, w * 0.3 + 14 + i * (w * 0.4 - 28) / 19, 54 + j * 20, 2)
    set_c(ctx, alpha(hexc("7a5a3a"), 0.7))
    ctx.fill()
    icons.wrench(ctx, w * 0.38, 110, 80)
    circle(ctx, w * 0.62, 112, 34)
    set_c(ctx, OUTLINE)
    ctx.fill()
    circle(ctx, w * 0.62, 112, 28)
    set_c(ctx, hexc("3a3d44"))
    ctx.fill()
    circle(ctx, w * 0.62, 112, 14)
    set_c(ctx, SILVER)
    ctx.fill()
    # floor
    ctx.rectangle(0, floor, w, h - floor)
    ctx.set_source(vgrad(floor, h, [(0, hexc("9aa3ab")), (1, hexc("6d757d"))]))
    ctx.fill()
    ctx.move_to(0, floor)
    ctx.line_to(w, floor)
    outline(ctx, OL)
    for k in range(7):
        ctx.move_to(w / 2 + (k - 3) * 60, floor)
        ctx.line_to(w / 2 + (k - 3) * 240, h)
    set_c(ctx, alpha(WHITE, 0.18))
    ctx.set_line_width(3)
    ctx.stroke()
    ctx.save()
    ctx.translate(w / 2, floor + 10)
    ctx.scale(2.2, 0.4)
    circle(ctx, 0, 0, 80)
    ctx.restore()
    set_c(ctx, alpha(BLACK, 0.18))
    ctx.fill()


@art("background_shop.png")
def garage_front(ctx, w, h, lang):
    """The garage's front, drawn over the item; the door opening (x 250..1030, y
    220..600 of this picture) lets the wall and the item show through."""
    ox0, ox1, oy0, oy1 = 250, 1030, 220, 600
    ctx.rectangle(0, 0, w, h)
    ctx.set_source(vgrad(0, h, [(0, hexc("5f8fbf")), (1, hexc("3f6a94"))]))
    ctx.fill()
    # corrugated siding
    for x in range(0, w, 24):
        ctx.rectangle(x, 0, 12, h)
    set_c(ctx, alpha(WHITE, 0.07))
    ctx.fill()
    # roof edge
    poly(ctx, [(0, 0), (w, 0), (w, 130), (w / 2, 70), (0, 130)])
    ctx.set_source(vgrad(0, 130, [(0, hexc("d2503a")), (1, hexc("a83a2a"))]))
    ctx.fill_preserve()
    outline(ctx, OL)
    # ground
    ctx.rectangle(0, oy1 + 22, w, h - oy1)
    ctx.set_source(vgrad(oy1, h, [(0, hexc("8c949b")), (1, hexc("5e666d"))]))
    ctx.fill()
    # door frame with hazard stripes, then cut the opening
    rrect(ctx, ox0 - 30, oy0 - 30, ox1 - ox0 + 60, oy1 - oy0 + 52, 18)
    set_c(ctx, OUTLINE)
    ctx.fill()
    rrect(ctx, ox0 - 26, oy0 - 26, ox1 - ox0 + 52, oy1 - oy0 + 44, 15)
    set_c(ctx, YELLOW)
    ctx.fill()
    ctx.save()
    rrect(ctx, ox0 - 26, oy0 - 26, ox1 - ox0 + 52, oy1 - oy0 + 44, 15)
    ctx.clip()
    for k in range(-20, 80):
        x = k * 36
        poly(ctx, [(x, 0), (x + 18, 0), (x + 18 - h, h), (x - h, h)])
    set_c(ctx, BLACK)
    ctx.fill()
    ctx.restore()
    # rolled-up door at the top of the opening
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    rrect(ctx, ox0, oy0, ox1 - ox0, oy1 - oy0, 8)
    ctx.fill()
    ctx.set_operator(cairo.OPERATOR_OVER)
    rrect(ctx, ox0, oy0, ox1 - ox0, oy1 - oy0, 8)
    outline(ctx, OL)
    rrect(ctx, ox0 - 4, oy0 - 4, ox1 - ox0 + 8, 26, 6)
    ctx.set_source(vgrad(oy0 - 4, oy0 + 22, [(0, hexc("e8eef2")), (1, hexc("9aa6b2"))]))
    ctx.fill_preserve()
    outline(ctx, 3)
    # lamps
    for x in (ox0 + 120, ox1 - 120):
        poly(ctx, [(x - 24, oy0 - 44), (x + 24, oy0 - 44), (x + 14, oy0 - 62), (x - 14, oy0 - 62)])
        set_c(ctx, DARK)
        ctx.fill_preserve()
        outline(ctx, 3)
        circle(ctx, x, oy0 - 42, 8)
        set_c(ctx, hexc("fff3a0"))
        ctx.fill()


@art("shop_current.png")
def coin_sign(ctx, w, h, lang):
    """The hanging coin sign; the coin count is written over its middle."""
    for x in (w * 0.3, w * 0.7):
        ctx.move_to(w / 2, 2)
        ctx.line_to(x, 20)
    set_c(ctx, OUTLINE)
    ctx.set_line_width(4)
    ctx.stroke()
    panel(ctx, 6, 16, w - 12, h - 24, r=16, base=WOOD, planks=False)
    coin(ctx, 38, h / 2 + 6, 20)
    coin(ctx, w - 38, h / 2 + 6, 20)


def _arrow_button(direction):
    def fn(ctx, w, h, lang):
        cx, cy = w / 2, h / 2 - 3
        def p():
            if direction > 0:
                poly(ctx, [(8, 14), (w - 8, cy), (8, h - 20)])
            else:
                poly(ctx, [(w - 8, 14), (8, cy), (w - 8, h - 20)])
        drop_shadow(ctx, p, 0, 5, 0.3)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        shape(ctx, p, YELLOW, 14, h - 20, 0.35)
    return fn


art("shop_left.png")(_arrow_button(-1))
art("shop_right.png")(_arrow_button(+1))


def _tab(icon_fn):
    def fn(ctx, w, h, lang):
        button_base(ctx, 5, 5, w - 10, h - 16, TEAL)
        icon_fn(ctx, w / 2, h / 2 - 5, h * 0.7)
    return fn


def _truck_icon(ctx, cx, cy, s):
    ctx.save()
    ctx.translate(cx - s * 0.75, cy - s * 0.38)
    from .hud import _marker
    _marker(ctx, s * 1.5, s * 0.8, WHITE, hexc("9fdcff"))
    ctx.restore()


def _wheel_icon(ctx, cx, cy, s):
    ctx.save()
    ctx.translate(cx - s * 0.45, cy - s * 0.45)
    ctx.scale(s * 0.9 / 64, s * 0.9 / 64)
    trucks.draw_wheel(0)(ctx, 64, 64, "en")
    ctx.restore()


art("shop_truck.png")(_tab(_truck_icon))
art("shop_wheel.png")(_tab(_wheel_icon))
art("shop_coins.png")(_tab(icons.coins))


def _upgrade_card(limit, colour):
    def fn(ctx, w, h, lang):
        def p():
            rrect(ctx, 6, 6, w - 12, h - 16, 20)
        drop_shadow(ctx, p, 0, 6, 0.3)
        shape(ctx, p, colour, 6, h - 10, 0.35)
        gloss(ctx, 6, 6, w - 12, h - 16, 20, 0.3)
        # shield
        sx, sy = 62, h / 2 - 4
        def shield():
            ctx.move_to(sx, sy - 44)
            ctx.curve_to(sx + 20, sy - 34, sx + 36, sy - 36, sx + 40, sy - 38)
            ctx.curve_to(sx + 40, sy + 10, sx + 24, sy + 34, sx, sy + 48)
            ctx.curve_to(sx - 24, sy + 34, sx - 40, sy + 10, sx - 40, sy - 38)
            ctx.curve_to(sx - 36, sy - 36, sx - 20, sy - 34, sx, sy - 44)
            ctx.close_path()
        shape(ctx, shield, RED, sy - 44, sy + 48, 0.3)
        poly(ctx, [(sx - 6, sy - 24), (sx + 6, sy - 24), (sx + 6, sy - 6), (sx + 22, sy - 6), (sx + 22, sy + 6),
                   (sx + 6, sy + 6), (sx + 6, sy + 24), (sx - 6, sy + 24), (sx - 6, sy + 6), (sx - 22, sy + 6),
                   (sx - 22, sy - 6), (sx - 6, sy - 6)])
        set_c(ctx, WHITE)
        ctx.fill()
        text(ctx, str(limit), w * 0.66, h / 2 - 6, 54, WHITE, max_w=w * 0.5)
    return fn


art("vipcard.png")(_upgrade_card(200, SILVER))
art("vipcard2.png")(_upgrade_card(500, GOLD))


def _coin_pack(k):
    """A pyramid of coins, bigger for the bigger packs."""
    def fn(ctx, w, h, lang):
        n = [3, 6, 10, 15, 21, 28][k - 1]
        rows = 1
        while rows * (rows + 1) // 2 < n:
            rows += 1
        r = min(24.0, (h - 16) / (rows * 1.25 + 0.8), (w - 12) / (rows * 1.8 + 0.3))
        left = n
        for row in range(rows):  # bottom row first
            count = min(rows - row, left)
            left -= count
            y = h - 8 - r - row * r * 1.25
            for c in range(count):
                x = w / 2 + (c - (count - 1) / 2.0) * r * 1.8
                coin(ctx, x, y, r)
    return fn


for _k in range(1, 7):
    art("coins%d.png" % _k)(_coin_pack(_k))


@art("free_coins.png")
def free_coins(ctx, w, h, lang):
    button_base(ctx, 5, 5, w - 10, h - 16, PURPLE)
    play_icon(ctx, 36, h / 2 - 5, 18)
    coin(ctx, 78, h / 2 - 5, 18)
    text(ctx, "+1000", (96 + w - 12) / 2, h / 2 - 5, 30, GOLD, max_w=w - 110)


# ----------------------------------------------------------------- main menu
@art("mainmenu_ground1.png")
def menu_ground(ctx, w, h, lang):
    """The strip along the bottom of the main menu (anchored at its bottom centre,
    on a 1080-wide window); its grass follows the attract truck's ground line."""
    line = [(0.09375, 0.209375), (2.15, 0.24), (4.40625, 0.35), (7.06875, 0.4469), (10.309, 0.55),
            (13.0156, 0.59375), (15.93, 0.69), (17.96, 0.7469), (19.169, 0.71875), (22.21, 0.696),
            (25.24, 0.578)]
    off = (w - 1080) / 2.0

    def gy(xp):
        xm = (xp - off) / 64.0
        pts = [(-5.0, 0.209375)] + line + [(40.0, 0.578)]
        for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
            if x0 <= xm <= x1:
                return h - (y0 + (y1 - y0) * (xm - x0) / (x1 - x0)) * 64
        return h - 0.578 * 64

    ctx.move_to(0, h)
    for i in range(0, w + 1, 8):
        ctx.line_to(i, gy(i) - 2)
    ctx.line_to(w, h)
    ctx.close_path()
    path = ctx.copy_path()
    ctx.set_source(vgrad(0, h, [(0, EARTH), (1, darker(EARTH, 0.25))]))
    ctx.fill()
    # turf
    ctx.new_path()
    for i in range(0, w + 1, 8):
        (ctx.move_to if i == 0 else ctx.line_to)(i, gy(i) + 4)
    set_c(ctx, GRASS_DARK)
    ctx.set_line_width(16)
    ctx.stroke()
    for i in range(0, w + 1, 8):
        (ctx.move_to if i == 0 else ctx.line_to)(i, gy(i) + 1)
    set_c(ctx, GRASS)
    ctx.set_line_width(10)
    ctx.stroke()
    for i in range(0, w, 7):
        y = gy(i)
        poly(ctx, [(i - 3, y + 3), (i + (i % 5) - 2, y - 6 - (i * 7) % 5), (i + 3, y + 3)])
        set_c(ctx, GRASS_LIGHT if (i // 7) % 2 else GRASS)
        ctx.fill()
    for i in range(0, w + 1, 8):
        (ctx.move_to if i == 0 else ctx.line_to)(i, gy(i) - 5)
    set_c(ctx, alpha(OUTLINE, 0.0))
    ctx.stroke()
    for k in range(30):
        x = (k * 97 + 13) % w
        y = gy(x) + 18 + (k * 13) % max(1, int(h - gy(x) - 22))
        circle(ctx, x, y, 3 + k % 3)
        set_c(ctx, alpha(EARTH_DARK, 0.6))
        ctx.fill()


def _round_icon_button(colour, icon_fn):
    def fn(ctx, w, h, lang):
        r = w / 2.0 - OL - 2
        round_button(ctx, w / 2.0, h / 2.0 - 2, r, colour)
        icon_fn(ctx, w / 2.0, h / 2.0 - 2, r)
    return fn


def _speaker(on):
    def icon(ctx, cx, cy, r):
        pts = [(cx - r * 0.5, cy - r * 0.2), (cx - r * 0.25, cy - r * 0.2), (cx + r * 0.05, cy - r * 0.48),
               (cx + r * 0.05, cy + r * 0.48), (cx - r * 0.25, cy + r * 0.2), (cx - r * 0.5, cy + r * 0.2)]
        shape(ctx, lambda: poly(ctx, pts), WHITE, cy - r, cy + r, 0.1, width=2.5)
        if on:
            for k in (1, 2):
                ctx.new_path()
                ctx.arc(cx + r * 0.05, cy, r * 0.22 * k + r * 0.05, -0.8, 0.8)
                set_c(ctx, WHITE)
                ctx.set_line_width(r * 0.11)
                ctx.set_line_cap(cairo.LINE_CAP_ROUND)
                ctx.stroke()
        else:
            ctx.move_to(cx + r * 0.2, cy - r * 0.2)
            ctx.line_to(cx + r * 0.55, cy + r * 0.2)
            ctx.move_to(cx + r * 0.55, cy - r * 0.2)
            ctx.line_to(cx + r * 0.2, cy + r * 0.2)
            set_c(ctx, WHITE)
            ctx.set_line_width(r * 0.13)
            ctx.set_line_cap(cairo.LINE_CAP_ROUND)
            ctx.stroke()
    return icon


def _letter(ch, size=1.2):
    def icon(ctx, cx, cy, r):
        text(ctx, ch, cx, cy, r * size, WHITE, ol=2.5, shadow=False)
    return icon


def _bird(ctx, cx, cy, r):
    def p():
        ctx.move_to(cx - r * 0.55, cy + r * 0.05)
        ctx.curve_to(cx - r * 0.2, cy + r * 0.1, cx - r * 0.25, cy - r * 0.45, cx - r * 0.35, cy - r * 0.4)
        ctx.curve_to(cx - r * 0.1, cy - r * 0.25, cx + r * 0.1, cy - r * 0.25, cx + r * 0.15, cy - r * 0.2)
        ctx.curve_to(cx + r * 0.2, cy - r * 0.45, cx + r * 0.5, cy - r * 0.45, cx + r * 0.55, cy - r * 0.3)
        ctx.line_to(cx + r * 0.7, cy - r * 0.35)
        ctx.line_to(cx + r * 0.6, cy - r * 0.2)
        ctx.curve_to(cx + r * 0.55, cy + r * 0.3, cx + r * 0.1, cy + r * 0.5, cx - r * 0.4, cy + r * 0.4)
        ctx.curve_to(cx - r * 0.2, cy + r * 0.35, cx - r * 0.1, cy + r * 0.3, cx - r * 0.05, cy + r * 0.22)
        ctx.close_path()
    shape(ctx, p, WHITE, cy - r, cy + r, 0.1, width=2.5)


art("effectOnNormal.png")(_round_icon_button(GREEN, _speaker(True)))
art("effectOffNormal.png")(_round_icon_button(hexc("8d99a6"), _speaker(False)))
art("accountSetNormal.png")(_round_icon_button(TEAL, lambda ctx, cx, cy, r: icons.user(ctx, cx, cy, r * 1.4)))
art("facebookNormal.png")(_round_icon_button(hexc("3b5fb0"), _letter("f", 1.3)))
art("twitterNormal.png")(_round_icon_button(hexc("34a8e8"), _bird))
art("aboutus.png")(_round_icon_button(ORANGE, _letter("i", 1.25)))


CLOUD_PUFFS = [
    [(0.22, 0.6, 0.3), (0.42, 0.38, 0.42), (0.66, 0.45, 0.36), (0.82, 0.62, 0.26)],
    [(0.2, 0.58, 0.32), (0.38, 0.36, 0.38), (0.58, 0.3, 0.42), (0.8, 0.55, 0.3)],
    [(0.28, 0.55, 0.34), (0.52, 0.4, 0.44), (0.74, 0.58, 0.3)],
    [(0.15, 0.62, 0.26), (0.32, 0.4, 0.36), (0.52, 0.3, 0.4), (0.7, 0.42, 0.34), (0.86, 0.62, 0.24)],
    [(0.24, 0.58, 0.3), (0.46, 0.42, 0.4), (0.7, 0.5, 0.34)],
    [(0.22, 0.6, 0.28), (0.4, 0.42, 0.36), (0.6, 0.38, 0.38), (0.8, 0.6, 0.26)],
]


def _cloud(k):
    puffs = CLOUD_PUFFS[k - 1]
    # The tallest puffs reach above their box: fit puffs and base, outline
    # included, inside the picture so no cloud is cut flat at the top.
    top = min(0.0, min(py - r for _, py, r in puffs))
    bottom = max(0.93, max(py + r for _, py, r in puffs))

    def fn(ctx, w, h, lang):
        margin = OL + 2
        box_h = (h - 2 * margin) / (bottom - top)
        cloud_shape(ctx, 6, margin - top * box_h, w - 12, box_h, puffs)
    return fn


for _k in range(1, 7):
    art("cloud%d.png" % _k)(_cloud(_k))


# ----------------------------------------------------------------- splash and about
@art("Default.png")
def splash(ctx, w, h, lang):
    ctx.save()
    ctx.translate(w / 2 - 340, 10)
    main_title(ctx, 680, 220, "en")
    ctx.restore()
    ctx.save()
    ctx.translate(w / 2, h * 0.7)
    ctx.scale(1.3, 1.3)
    ctx.translate(-124, -76)
    trucks.draw_truck(0)(ctx, 248, 152, "en")
    for wx in (-80, 80):
        ctx.save()
        ctx.translate(124 + wx - 38, 76 + 32 - 38)
        trucks.draw_wheel(9)(ctx, 76, 76, "en")
        ctx.restore()
    ctx.restore()


@art("game_notice.png")
def health_notice(ctx, w, h, lang):
    lines = ["抵制不良游戏，拒绝盗版游戏。注意自我保护，谨防受骗上当。",
             "适度游戏益脑，沉迷游戏伤身。合理安排时间，享受健康生活。"]
    for i, line in enumerate(lines):
        text(ctx, line, w / 2, h * (0.32 + 0.36 * i), 26, hexc("505050"), lang="cn", ol=0, shadow=False,
             max_w=w - 16)


@art("agenotice.png")
def age_badge(ctx, w, h, lang):
    shape(ctx, lambda: rrect(ctx, 6, 6, w - 12, h - 14, 14), GREEN, 6, h - 8, 0.3)
    text(ctx, "12+", w / 2, h * 0.4, w * 0.34, WHITE, max_w=w - 24)
    text(ctx, "适龄提示", w / 2, h * 0.72, w * 0.17, WHITE, lang="cn", ol=2, shadow=False, max_w=w - 24)


def _tern_bird(ctx, cx, cy, s):
    """The studio's sea bird, wings spread."""
    def p():
        ctx.move_to(cx - s * 0.9, cy - s * 0.25)
        ctx.curve_to(cx - s * 0.5, cy - s * 0.2, cx - s * 0.2, cy - s * 0.05, cx - s * 0.05, cy + s * 0.12)
        ctx.curve_to(cx + s * 0.1, cy - s * 0.05, cx + s * 0.45, cy - s * 0.35, cx + s * 0.9, cy - s * 0.4)
        ctx.curve_to(cx + s * 0.5, cy - s * 0.1, cx + s * 0.25, cy + s * 0.12, cx + s * 0.12, cy + s * 0.3)
        ctx.line_to(cx + s * 0.3, cy + s * 0.34)
        ctx.line_to(cx + s * 0.08, cy + s * 0.4)
        ctx.curve_to(cx - s * 0.05, cy + s * 0.5, cx - s * 0.2, cy + s * 0.45, cx - s * 0.22, cy + s * 0.3)
        ctx.curve_to(cx - s * 0.3, cy + s * 0.05, cx - s * 0.6, cy - s * 0.12, cx - s * 0.9, cy - s * 0.25)
        ctx.close_path()
    shape(ctx, p, WHITE, cy - s * 0.4, cy + s * 0.5, 0.15)
    circle(ctx, cx + s * 0.12, cy + s * 0.2, s * 0.03)
    set_c(ctx, OUTLINE)
    ctx.fill()


@art("logo.png")
def studio_logo(ctx, w, h, lang):
    cx, cy, r = w / 2, h / 2, w / 2 - 8
    shape(ctx, lambda: circle(ctx, cx, cy, r), NAVY, cy - r, cy + r, 0.3)
    circle(ctx, cx, cy, r - 14)
    set_c(ctx, alpha(WHITE, 0.8))
    ctx.set_line_width(3)
    ctx.set_dash([10, 8])
    ctx.stroke()
    ctx.set_dash([])
    _tern_bird(ctx, cx, cy - r * 0.2, r * 0.62)
    text(ctx, "TERN", cx, cy + r * 0.42, r * 0.34, GOLD, max_w=r * 1.2)
    text(ctx, "GAMES", cx, cy + r * 0.68, r * 0.14, WHITE, ol=2, max_w=r)


@art("icon.png", "icons/Icon-60@3x.png")
def app_icon(ctx, w, h, lang):
    s = w / 180.0
    ctx.scale(s, s)
    W = H = 180
    rrect(ctx, 0, 0, W, H, 36)
    ctx.clip()
    ctx.rectangle(0, 0, W, H)
    ctx.set_source(vgrad(0, H, [(0, hexc("3f9de8")), (1, hexc("c4ecff"))]))
    ctx.fill()
    circle(ctx, 36, 34, 18)
    set_c(ctx, hexc("ffe36a"))
    ctx.fill()
    ctx.move_to(0, H)
    ctx.line_to(0, 130)
    ctx.curve_to(60, 120, 110, 100, W, 118)
    ctx.line_to(W, H)
    ctx.close_path()
    set_c(ctx, GRASS)
    ctx.fill_preserve()
    outline(ctx, 4)
    ctx.save()
    ctx.translate(92, 92)
    ctx.rotate(math.radians(-10))
    ctx.scale(0.62, 0.62)
    ctx.translate(-124, -76)
    trucks.draw_truck(0)(ctx, 248, 152, "en")
    for wx in (-80, 80):
        ctx.save()
        ctx.translate(124 + wx - 36, 76 + 32 - 36)
        trucks.draw_wheel(6)(ctx, 72, 72, "en")
        ctx.restore()
    ctx.restore()


def _link(label, lang):
    def fn(ctx, w, h, l):
        text(ctx, label, w / 2, h / 2 - 2, h * 0.5, WHITE, lang=lang, max_w=w - 12, ol=3)
        e_w = min(w - 12, w * 0.9)
        ctx.move_to(w / 2 - e_w / 2 + 4, h - 8)
        ctx.line_to(w / 2 + e_w / 2 - 4, h - 8)
        set_c(ctx, OUTLINE)
        ctx.set_line_width(6)
        ctx.stroke()
        ctx.move_to(w / 2 - e_w / 2 + 4, h - 8)
        ctx.line_to(w / 2 + e_w / 2 - 4, h - 8)
        set_c(ctx, WHITE)
        ctx.set_line_width(2.5)
        ctx.stroke()
    return fn


art("privacypolicy.png")(_link("Privacy Policy", "en"))
art("userrule.png")(_link("用户协议", "cn"))
art("privacy.png")(_link("隐私政策", "cn"))


# ----------------------------------------------------------------- pause, revive, result
@art("cargo.png")
def own_record_crate(ctx, w, h, lang):
    """Marks a ghost that is the player's own best run: a crate with a gold star."""
    shape(ctx, lambda: rrect(ctx, 5, 8, w - 10, h - 14, 6), WOOD, 8, h - 6, 0.25)
    for y in (h * 0.38, h * 0.66):
        ctx.move_to(8, y)
        ctx.line_to(w - 8, y)
    set_c(ctx, darker(WOOD, 0.35))
    ctx.set_line_width(2)
    ctx.stroke()
    big_star(ctx, w / 2, h / 2 + 1, w * 0.3)


def _half_ring(colour):
    """The left half of the countdown ring (anchor at the middle of its right edge);
    the middle stays clear so the white count shows on the dark veil."""
    def fn(ctx, w, h, lang):
        cx, cy = w, h / 2.0
        # the hole clears the two-digit count ("10" at 120 points is 166 wide)
        ro, ri = w - OL - 1, w * 0.72

        def p():
            ctx.new_path()
            ctx.arc(cx, cy, ro, math.pi / 2, 3 * math.pi / 2)
            ctx.arc_negative(cx, cy, ri, 3 * math.pi / 2, math.pi / 2)
            ctx.close_path()
        p()
        set_c(ctx, OUTLINE)
        ctx.set_line_width(OL * 2)
        ctx.stroke()
        p()
        ctx.set_source(vgrad(cy - ro, cy + ro, [(0, lighter(colour, 0.25)), (1, darker(colour, 0.1))]))
        ctx.fill()
        # cover the seam the stroke leaves on the flat edge
        ctx.rectangle(w - OL, cy - ro + 1, OL, ro - ri - 2)
        ctx.rectangle(w - OL, cy + ri + 1, OL, ro - ri - 2)
        ctx.set_source(vgrad(cy - ro, cy + ro, [(0, lighter(colour, 0.25)), (1, darker(colour, 0.1))]))
        ctx.fill()
    return fn


art("red_circle_half.png")(_half_ring(RED))
art("white_circle_half.png")(_half_ring(hexc("f4f6f8")))


@art("rand_board.png")
def lucky_board(ctx, w, h, lang):
    """A half disc standing on the middle of its bottom edge. The pointer turns
    clockwise from the left: x1.5 below 75 degrees, x2 below 120, x2.5 below 155,
    x3 up to 180."""
    cx, cy, r = w / 2.0, h - 4, h - 10
    sectors = [(0, 75, "x1.5", GREEN), (75, 120, "x2", BLUE), (120, 155, "x2.5", PURPLE), (155, 180, "x3", RED)]

    def half():
        ctx.new_path()
        ctx.arc(cx, cy, r, math.pi, 2 * math.pi)
        ctx.close_path()
    half()
    outline(ctx, OL * 2)
    for a0, a1, label, col in sectors:
        ctx.move_to(cx, cy)
        ctx.arc(cx, cy, r, math.pi + math.radians(a0), math.pi + math.radians(a1))
        ctx.close_path()
        ctx.set_source(vgrad(cy - r, cy, [(0, lighter(col, 0.3)), (1, darker(col, 0.1))]))
        ctx.fill_preserve()
        set_c(ctx, OUTLINE)
        ctx.set_line_width(3)
        ctx.stroke()
        mid = math.pi + math.radians((a0 + a1) / 2.0)
        tx, ty = cx + math.cos(mid) * r * 0.7, cy + math.sin(mid) * r * 0.7
        text(ctx, label, tx, ty, r * (0.16 if a1 - a0 > 30 else 0.13), WHITE, max_w=r * 0.5, ol=2)
    # light bulbs round the rim
    for k in range(13):
        a = math.pi + k * math.pi / 12
        circle(ctx, cx + math.cos(a) * (r - 2), cy + math.sin(a) * (r - 2), 5)
        set_c(ctx, hexc("fff3a0") if k % 2 else WHITE)
        ctx.fill_preserve()
        set_c(ctx, OUTLINE)
        ctx.set_line_width(2)
        ctx.stroke()


@art("rand_button.png")
def lucky_button(ctx, w, h, lang):
    """Its caption (the coins it pays) is written over the middle."""
    button_base(ctx, 5, 5, w - 10, h - 16, GOLD_DARK)


@art("rand_pointer.png")
def lucky_pointer(ctx, w, h, lang):
    """Points left from its pivot at 0.8 of its width."""
    px, cy = w * 0.8, h / 2.0
    pts = [(4, cy), (px - 10, cy - h * 0.28), (px + 14, cy - 7), (px + 14, cy + 7), (px - 10, cy + h * 0.28)]
    shape(ctx, lambda: poly(ctx, pts), RED, 0, h, 0.3)
    shape(ctx, lambda: circle(ctx, px, cy, h * 0.36), GOLD, cy - h * 0.36, cy + h * 0.36, 0.3)


def _rosette(colour, crown):
    def fn(ctx, w, h, lang):
        cx, cy = w / 2.0, h * 0.42
        for sx in (-1, 1):
            pts = [(cx + sx * 12, cy + 20), (cx + sx * 40, h - 6), (cx + sx * 26, h - 18), (cx + sx * 14, h - 4),
                   (cx + sx * 2, cy + 30)]
            shape(ctx, lambda pts=pts: poly(ctx, pts), RED if sx < 0 else BLUE, cy, h, 0.3)
        n = 16
        pts = []
        for k in range(2 * n):
            r = w * 0.38 if k % 2 == 0 else w * 0.33
            a = k * math.pi / n
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        shape(ctx, lambda: poly(ctx, pts), colour, cy - w * 0.38, cy + w * 0.38, 0.35)
        shape(ctx, lambda: circle(ctx, cx, cy, w * 0.25), lighter(colour, 0.2), cy - w * 0.25, cy + w * 0.25, 0.3)
        if crown:
            cp = [(cx - 24, cy + 12), (cx - 28, cy - 14), (cx - 12, cy - 2), (cx, cy - 22), (cx + 12, cy - 2),
                  (cx + 28, cy - 14), (cx + 24, cy + 12)]
            shape(ctx, lambda: poly(ctx, cp), GOLD, cy - 22, cy + 12, 0.3, width=3)
        else:
            big_star(ctx, cx, cy, w * 0.19)
    return fn


art("newrecord.png")(_rosette(GOLD, False))
art("bestrecord.png")(_rosette(hexc("e8eef4"), True))


@art("beat_notice-cn.png")
def beat_notice(ctx, w, h, lang):
    text(ctx, "你击败了本关", w / 2, h * 0.3, 34, WHITE, lang="cn", max_w=w - 10)
    text(ctx, "的玩家", w / 2, h * 0.75, 34, WHITE, lang="cn", max_w=w - 10)


def _score_label(label):
    def fn(ctx, w, h, lang):
        text(ctx, label, w / 2, h / 2, h * 0.66, WHITE, lang="cn", max_w=w - 6, ol=3)
    return fn


art("cur_score-cn.png")(_score_label("本次用时："))
art("best_score-cn.png")(_score_label("最佳用时："))
art("next_score-cn.png")(_score_label("下一星级："))
