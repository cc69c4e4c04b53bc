#!/usr/bin/python3
"""Contact sheet: every level's terrain and modules on one image, for a human to look at.

    /usr/bin/python3 tools/levelgen/contact_sheet.py levels.png            # all 70 levels
    /usr/bin/python3 tools/levelgen/contact_sheet.py l12.png --levels 12 --scale 0.2

Reads the committed tables (game/levels/generated/LevelTables.cpp), so it shows exactly
what the game builds.  Unscaled level pixels: the terrain in brown, modules in
green (red where an edge runs to the left, blue dots at each module's first
point), the pit line (a wheel below it ends the run) dashed red.  Each gap is
marked over its lip by its kind (from the generator's links): J a jump, X a
wide jump, C a climb onto a shelf, W a window onto an island, E the jump up
off an island, D the jump off a drum; the level's title lists them.
"""

import argparse
import os
import re
import sys

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import levelgen  # noqa: E402
from pick_layouts import span  # noqa: E402
TABLES = os.path.join(HERE, '..', '..', 'game', 'levels', 'generated', 'LevelTables.cpp')
PIT_Y = 250.0


def load(path=TABLES):
    """{'terrain': {'A': [[(x, y)...] x5], 'B': ...}, 'levels': {n: (terrain, [(offset, pts)])}}."""
    text = open(path).read()
    arrays = {}
    for m in re.finditer(r'constexpr tern::Vec2 (\w+)\[\] = \{(.*?)\n\};', text, re.S):
        nums = [float(v) for v in re.findall(r'(-?[\d.]+)f', m.group(2))]
        arrays[m.group(1)] = list(zip(nums[0::2], nums[1::2]))
    terrain = {t: [arrays['kTerrain%s%d' % (t, k)] for k in range(1, 6)] for t in 'AB'}
    levels = {}
    for m in re.finditer(r'\{(\d+), Terrain::(\w), kLevel\d+Modules, \d+\}', text):
        n, t = int(m.group(1)), m.group(2)
        block = re.search(r'kLevel%dModules\[\] = \{(.*?)\n\};' % n, text, re.S).group(1)
        mods = []
        for mm in re.finditer(r'\{(kL\d+M\d+), \d+, \d+, \{(-?[\d.]+)f, (-?[\d.]+)f\}\}', block):
            mods.append(((float(mm.group(2)), float(mm.group(3))), arrays[mm.group(1)]))
        levels[n] = (t, mods)
    return {'terrain': terrain, 'levels': levels}


def box(t):
    return (2000.0, 1600.0) if t == 'A' else (2000.0, 2000.0)


def terrain_pixels(segments, t):
    bw, bh = box(t)
    out = []
    for k, seg in enumerate(segments):
        for x, y in seg:
            out.append((2002.0 * k + x * 64 + bw / 2, y * 64 + bh / 2))
    return out


def module_pixels(offset, pts, t):
    bw, bh = box(t)
    return [(offset[0] + bw / 2 + x * 64, offset[1] + bh / 2 + y * 64) for x, y in pts]


KINDS = {'jump': 'J', 'wide': 'X', 'climb': 'C', 'window': 'W', 'exit': 'E', 'drop': 'D'}
NAMES = {'J': 'jump', 'X': 'wide jump', 'C': 'climb onto a shelf', 'W': 'window onto an island',
         'E': 'up off an island', 'D': 'off a drum'}


def gap_marks(levels):
    """{level: [(lip x, lip y, mark)]} of the kept layouts: each gap marked
    over its lip by its kind."""
    plans = levelgen.make_plans()
    chosen = levelgen.read_chosen()
    out = {}
    for n in levels:
        if n not in plans:
            continue
        links = levelgen.layout_level(n, plans[n], chosen.get(n, 0))
        out[n] = [(ln.lip[0], ln.lip[1] + 60.0, KINDS[ln.kind]) for ln in links if ln.is_gap]
    return out


def draw_level(draw, data, n, ox, oy, scale, height, kinds=None):
    t, mods = data['levels'][n]
    marks = kinds.get(n, []) if kinds else []

    def p(x, y):
        return (ox + x * scale, oy + height - y * scale)
    ground = terrain_pixels(data['terrain'][t], t)
    draw.line([p(x, y) for x, y in ground], fill=(150, 100, 50), width=1)
    for x in range(0, 10010, 40):
        draw.line([p(x, PIT_Y), p(x + 20, PIT_Y)], fill=(220, 60, 60))
    for i, (offset, pts) in enumerate(mods):
        px = module_pixels(offset, pts, t)
        for (x0, y0), (x1, y1) in zip(px, px[1:]):
            colour = (200, 40, 40) if x1 < x0 else (30, 140, 30)
            draw.line([p(x0, y0), p(x1, y1)], fill=colour, width=2)
        fx, fy = p(*px[0])
        draw.ellipse([fx - 2, fy - 2, fx + 2, fy + 2], fill=(40, 60, 220))
    for x, y, mark in marks:
        draw.text(p(x, y), mark, fill=(120, 0, 160))
    names = sorted({NAMES[m] for _, _, m in marks})
    draw.text((ox + 4, oy + 2), 'level %d (%s)%s' % (n, t, ': ' + ', '.join(names) if names else ''),
              fill=(0, 0, 0))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('output')
    ap.add_argument('--levels', default='1-70', help='e.g. 1-70 or 3,7,12')
    ap.add_argument('--scale', type=float, default=0.1)
    ap.add_argument('--columns', type=int, default=2)
    args = ap.parse_args()
    wanted = span(args.levels)
    data = load()
    kinds = gap_marks(wanted)
    cell_w, cell_h = int(10020 * args.scale) + 10, int(2000 * args.scale) + 10
    cols = min(args.columns, len(wanted))
    rows = (len(wanted) + cols - 1) // cols
    img = Image.new('RGB', (cols * cell_w, rows * cell_h), (250, 250, 245))
    draw = ImageDraw.Draw(img)
    for i, n in enumerate(wanted):
        ox, oy = (i % cols) * cell_w, (i // cols) * cell_h
        draw.rectangle([ox, oy, ox + cell_w - 1, oy + cell_h - 1], outline=(200, 200, 200))
        draw_level(draw, data, n, ox + 5, oy + 5, args.scale, cell_h - 10, kinds)
    img.save(args.output)
    print('wrote', args.output, img.size)
    return 0


if __name__ == '__main__':
    sys.exit(main())
