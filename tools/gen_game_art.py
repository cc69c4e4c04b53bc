#!/usr/bin/python3
"""Draws every picture of the game into resources/ipad (1080x720 design) and
resources/iphone (the same drawings at half scale), with the sprite sheets and
their property lists, the particle file of the dirt spray and the -cn twins of
the pictures that carry text.

What to draw and at which size is read from tests/data/game_art_manifest.txt;
the drawings live in tools/gameart/. The output is the same byte for byte on
every run (no randomness, no timestamps).

  /usr/bin/python3 tools/gen_game_art.py                 # rewrite resources/
  /usr/bin/python3 tools/gen_game_art.py --contact-sheet build/art_contact_sheet.png
  /usr/bin/python3 tools/gen_game_art.py --check         # exit 1 if resources/ differ
"""
import argparse
import os
import plistlib
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from PIL import Image  # noqa: E402

from gameart import manifest as mf  # noqa: E402
from gameart.registry import DRAWINGS, render  # noqa: E402
from gameart import particles  # noqa: E402
import gameart.drawings  # noqa: E402,F401  (registers every drawing)

ROOT = os.path.dirname(HERE)
RES = os.path.join(ROOT, "resources")
MANIFEST = os.path.join(ROOT, "tests", "data", "game_art_manifest.txt")
FOLDERS = (("ipad", 1.0), ("iphone", 0.5))
SHEET_WIDTH = 1024
PAD = 4  # design pixels between frames (2 in the half set)


OUT = RES  # where generate() writes; --check points it at a scratch folder


def save_png(img, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, optimize=True)


def drawing(name):
    fn = DRAWINGS.get(name)
    if fn is None:
        raise KeyError("no drawing registered for " + name)
    return fn


def variants(e):
    """(name, lang) pairs of a manifest entry."""
    out = [(e.name, "en")]
    if e.cn:
        out.append((mf.cn_name(e.name), "cn"))
    return out


def pack(frames):
    """Shelf packing by height then name: deterministic, even positions."""
    order = sorted(frames, key=lambda f: (-f[2], -f[1], f[0]))
    x = y = shelf = 0
    placed = {}
    for name, w, h in order:
        if x + w > SHEET_WIDTH:
            x, y, shelf = 0, y + shelf + PAD, 0
        placed[name] = (x, y, w, h)
        x += w + PAD
        shelf = max(shelf, h)
    height = y + shelf
    height += height % 4
    return placed, height


def build_sheet(sheet, items, out_folders):
    """items: list of (frame name, w, h, drawing, lang)."""
    placed, height = pack([(n, w, h) for n, w, h, _, _ in items])
    by_name = {n: (fn, lang) for n, _, _, fn, lang in items}
    base = sheet[:-6]  # strip ".plist"
    for folder, scale in out_folders:
        s = scale
        img = Image.new("RGBA", (int(SHEET_WIDTH * s), int(height * s)), (0, 0, 0, 0))
        frames = {}
        for name, (x, y, w, h) in placed.items():
            fn, lang = by_name[name]
            img.paste(render(fn, w, h, s, lang), (int(x * s), int(y * s)))
            frames[name] = {
                "frame": "{{%d,%d},{%d,%d}}" % (x * s, y * s, w * s, h * s),
                "offset": "{0,0}",
                "rotated": False,
                "sourceSize": "{%d,%d}" % (w * s, h * s),
            }
        save_png(img, os.path.join(OUT, folder, base + ".png"))
        plist = {"frames": frames,
                 "metadata": {"format": 2, "size": "{%d,%d}" % img.size, "textureFileName": base + ".png"}}
        with open(os.path.join(OUT, folder, sheet), "wb") as f:
            plistlib.dump(plist, f)


def generate(entries):
    import shutil
    for folder, _ in FOLDERS:  # these two folders hold nothing but what is drawn here
        shutil.rmtree(os.path.join(OUT, folder), ignore_errors=True)
    sheets = {}
    for e in entries:
        if e.kind == "file":
            for name, lang in variants(e):
                fn = drawing(name if name in DRAWINGS else e.name)
                for folder, s in FOLDERS:
                    save_png(render(fn, e.w, e.h, s, lang), os.path.join(OUT, folder, name))
        elif e.kind == "root":
            save_png(render(drawing(e.name), e.w, e.h, 1.0), os.path.join(OUT, e.name))
        elif e.kind == "frame":
            for name, lang in variants(e):
                fn = drawing(name if name in DRAWINGS else e.name)
                sheets.setdefault(e.sheet, []).append((name, e.w, e.h, fn, lang))
        elif e.kind == "particle":
            for folder, s in FOLDERS:
                save_png(render(drawing(e.texture), e.w, e.h, s), os.path.join(OUT, folder, e.texture))
                particles.write(e.name, e.texture, os.path.join(OUT, folder, e.name))
    for sheet in sorted(sheets):
        build_sheet(sheet, sheets[sheet], FOLDERS)


def check(entries):
    """Draws everything into a scratch folder and compares it with resources/."""
    import filecmp
    import tempfile
    global OUT
    with tempfile.TemporaryDirectory() as scratch:
        OUT = scratch
        generate(entries)
        OUT = RES
        differ = []
        for dirpath, _, files in os.walk(scratch):
            for f in files:
                rel = os.path.relpath(os.path.join(dirpath, f), scratch)
                mine = os.path.join(RES, rel)
                if not os.path.exists(mine) or not filecmp.cmp(os.path.join(dirpath, f), mine, shallow=False):
                    differ.append(rel)
        for folder, _ in FOLDERS:
            for f in os.listdir(os.path.join(RES, folder)):
                if not os.path.exists(os.path.join(scratch, folder, f)):
                    differ.append(os.path.join(folder, f) + " (not drawn)")
    for d in sorted(differ):
        print("differs: " + d)
    return not differ


def contact_sheet(entries, out):
    """Every picture of the 1080x720 set on one page, each over a checkerboard, with its name."""
    import cairo
    from gameart import style
    tiles = []
    for e in entries:
        if e.kind == "particle":
            tiles.append((e.texture, e.w, e.h, drawing(e.texture), "en"))
            continue
        for name, lang in variants(e):
            fn = drawing(name if name in DRAWINGS else e.name)
            tiles.append((("[%s] " % e.sheet[:-6] if e.sheet else "") + name, e.w, e.h, fn, lang))
    page_w, cell_pad, label_h = 2600, 16, 22
    # scale big pictures down so that a row stays readable
    x = y = row_h = 0
    layout = []
    for label, w, h, fn, lang in tiles:
        s = min(1.0, 420.0 / max(w, h)) if max(w, h) > 420 else 1.0
        tw, th = int(w * s), int(h * s)
        cw = max(tw, 150)
        if x + cw > page_w:
            x, y, row_h = 0, y + row_h + cell_pad, 0
        layout.append((label, x, y, tw, th, fn, w, h, s, lang))
        x += cw + cell_pad
        row_h = max(row_h, th + label_h)
    page_h = y + row_h
    page = Image.new("RGBA", (page_w, page_h), (250, 250, 245, 255))
    checker = Image.new("RGBA", (16, 16), (205, 210, 215, 255))
    for cy in range(0, 16, 8):
        for cx in range(0, 16, 8):
            if (cx + cy) // 8 % 2 == 0:
                checker.paste((235, 238, 240, 255), (cx, cy, cx + 8, cy + 8))
    for label, x, y, tw, th, fn, w, h, s, lang in layout:
        bg = Image.new("RGBA", (tw, th))
        for by in range(0, th, 16):
            for bx in range(0, tw, 16):
                bg.paste(checker, (bx, by))
        pic = render(fn, w, h, 1.0, lang)
        if s != 1.0:
            pic = pic.resize((tw, th), Image.LANCZOS)
        bg.alpha_composite(pic)
        page.paste(bg, (x, y + label_h))
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, page_w, page_h)
    ctx = cairo.Context(surf)
    ctx.select_font_face(style.EN_COND, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(13)
    ctx.set_source_rgba(0.1, 0.1, 0.1, 1)
    for label, x, y, tw, th, fn, w, h, s, lang in layout:
        ctx.move_to(x, y + 15)
        ctx.show_text("%s %dx%d" % (label, w, h))
    surf.flush()
    labels = Image.frombuffer("RGBA", (page_w, page_h), bytes(surf.get_data()), "raw", "BGRa",
                              surf.get_stride(), 1)
    page.alpha_composite(labels)
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    page.convert("RGB").save(out)
    print("contact sheet: %s (%dx%d, %d pictures)" % (out, page_w, page_h, len(layout)))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--contact-sheet", metavar="PNG", help="write one review page of all art instead")
    ap.add_argument("--only", metavar="NAME", action="append", help="contact sheet of these names only")
    ap.add_argument("--check", action="store_true", help="compare a fresh drawing with resources/")
    args = ap.parse_args()
    entries = mf.read(MANIFEST)
    if args.check:
        sys.exit(0 if check(entries) else 1)
    if args.contact_sheet:
        if args.only:
            entries = [e for e in entries if any(o in e.name or o == e.sheet for o in args.only)]
        contact_sheet(entries, args.contact_sheet)
    else:
        generate(entries)


if __name__ == "__main__":
    main()
