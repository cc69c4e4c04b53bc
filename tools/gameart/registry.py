"""Where drawings register under the names the game loads, and how one is rendered."""
import cairo
from PIL import Image

DRAWINGS = {}


def art(*names):
    """Registers fn(ctx, w, h, lang) as the drawing of each name."""
    def wrap(fn):
        for n in names:
            if n in DRAWINGS:
                raise ValueError("drawn twice: " + n)
            DRAWINGS[n] = fn
        return fn
    return wrap


def family(pattern, numbers, maker):
    """Registers maker(k) for the names pattern % k."""
    for k in numbers:
        DRAWINGS[pattern % k] = maker(k)


def render(fn, w, h, scale, lang="en"):
    """Draws at design size w x h times scale; returns a straight-alpha RGBA PIL image."""
    sw, sh = int(round(w * scale)), int(round(h * scale))
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, sw, sh)
    ctx = cairo.Context(surf)
    fo = cairo.FontOptions()
    fo.set_hint_style(cairo.HINT_STYLE_NONE)
    fo.set_hint_metrics(cairo.HINT_METRICS_OFF)
    fo.set_antialias(cairo.ANTIALIAS_GRAY)
    ctx.set_font_options(fo)
    ctx.scale(scale, scale)
    fn(ctx, w, h, lang)
    surf.flush()
    return Image.frombuffer("RGBA", (sw, sh), bytes(surf.get_data()), "raw", "BGRa", surf.get_stride(), 1)
