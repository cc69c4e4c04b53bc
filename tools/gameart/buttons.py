"""Every text-bearing button of the screens, in English and in Chinese.

A button is a candy-coloured rounded bar with an optional pictogram on its left
and its caption in white. The colour says what it does: green goes on, orange
and blue lead elsewhere, red marks the highlighted choice of a screen, purple
plays a video for a reward."""
from .registry import art
from . import icons
from .style import BLUE, GREEN, ORANGE, PURPLE, RED, TEAL, WHITE, hexc, button_base, text

GREY = hexc("8d99a6")

# name: (English, Chinese, colour, icon)
BUTTONS = {
    # main menu
    "main_single.png": ("SINGLE PLAYER", "单人模式", GREEN, icons.play_triangle),
    "main_challenge.png": ("CHALLENGE", "挑战模式", RED, icons.star),
    "main_shop.png": ("GARAGE", "车库", ORANGE, icons.wrench),
    "main_moregames.png": ("MORE GAMES", "更多游戏", BLUE, icons.grid),
    "exit_yes.png": ("YES", "退出", RED, icons.check),
    "exit_no.png": ("NO", "取消", GREEN, icons.cross),
    # chapter and level selection (the first two are frames of the chapter sheet)
    "menu.png": ("MENU", "菜单", ORANGE, icons.home),
    "clearscores.png": ("RESET", "清除记录", RED, icons.retry),
    "garage_back.png": ("BACK", "返回", ORANGE, icons.arrow_left),
    "unlock_chapter.png": ("UNLOCK", "解锁章节", PURPLE, icons.play),
    # garage
    "garage_menu.png": ("MENU", "菜单", ORANGE, icons.home),
    "garage_buy.png": ("BUY", "购买", GREEN, icons.cart),
    "garage_choose.png": ("CHOOSE", "选择", BLUE, icons.check),
    "garage_selected.png": ("SELECTED", "已选择", GREY, icons.check),
    # account
    "account_register.png": ("REGISTER", "注册", GREEN, icons.user),
    "account_login.png": ("LOG IN", "登录", BLUE, icons.key),
    "account_ok.png": ("OK", "确定", GREEN, icons.check),
    "account_logout.png": ("LOG OUT", "退出登录", RED, icons.door_out),
    # pause and result
    "pause_resume.png": ("RESUME", "继续游戏", GREEN, icons.play_triangle),
    "pause_restart.png": ("RESTART", "重新开始", ORANGE, icons.retry),
    "pass_shop.png": ("GARAGE", "车库", BLUE, icons.wrench),
    "pass_choose.png": ("CHAPTERS", "选择章节", TEAL, icons.grid),
    "pass_level_video.png": ("SKIP LEVEL", "跳过本关", PURPLE, icons.play),
    "pass_share.png": ("SHARE", "分享", BLUE, icons.share),
    "pass_share_red.png": ("SHARE", "分享", RED, icons.share),
    "pass_next.png": ("NEXT", "下一关", GREEN, icons.arrow_right),
    "pass_menu.png": ("MENU", "主菜单", ORANGE, icons.home),
    "pass_retry.png": ("RETRY", "重试", ORANGE, icons.retry),
    "pass_retry_red.png": ("RETRY", "重试", RED, icons.retry),
    "pass_watch_red.png": ("WATCH", "观看回放", RED, icons.eye),
    "double_video.png": ("DOUBLE COINS", "双倍金币", PURPLE, icons.play),
    "no_thanks.png": ("NO, THANKS", "不了，谢谢", GREY, None),
    "revive.png": ("REVIVE", "复活", PURPLE, icons.play),
    "claim.png": ("CLAIM", "领取", PURPLE, icons.play),
}

# Chinese-only pictures of the about screen (the English one captions board1.png instead).
CN_ONLY = {
    "about_share.png": ("分享", BLUE, icons.share),
    "about_more.png": ("更多游戏", ORANGE, icons.grid),
    "about_menu.png": ("菜单", GREEN, icons.home),
}


def draw_button(ctx, w, h, label, lang, colour, icon):
    pad = 5
    button_base(ctx, pad, pad, w - 2 * pad, h - 2 * pad - 6, colour)
    bh = h - 2 * pad - 6
    cy = pad + bh / 2.0
    size = bh * (0.58 if lang == "en" else 0.62)
    if icon:
        s = bh * 0.72
        ix = pad + 10 + s / 2
        icon(ctx, ix, cy, s)
        left = ix + s / 2 + 6
    else:
        left = pad + 14
    right = w - pad - 14
    text(ctx, label, (left + right) / 2.0, cy, size, WHITE, lang=lang, max_w=right - left)


def _maker(en, cn, colour, icon, force_cn=False):
    def fn(ctx, w, h, lang):
        chinese = force_cn or lang == "cn"
        draw_button(ctx, w, h, cn if chinese else en, "cn" if chinese else "en", colour, icon)
    return fn


for _n, (_en, _cn, _c, _i) in BUTTONS.items():
    art(_n)(_maker(_en, _cn, _c, _i))
for _n, (_cn, _c, _i) in CN_ONLY.items():
    art(_n)(_maker(_cn, _cn, _c, _i, force_cn=True))


@art("board1.png")
def plain_board(ctx, w, h, lang):
    """A blank button: the about screen captions it, the result screen puts the
    coin count on it."""
    pad = 5
    button_base(ctx, pad, pad, w - 2 * pad, h - 2 * pad - 6, ORANGE)
