#!/usr/bin/python3
"""Contact sheet: every level's terrain and modules on one image, for a human to look at.

    /usr/bin/python3 tools/levelgen/contact_sheet.py levels.png            # all 70 levels
    /usr/bin/python3 tools/levelgen/contact_sheet.py l12.png --levels 12 --scale 0.2

Reads the committed tables (game/levels/LevelTables.cpp), so it shows exactly
what the game builds.  Unscaled level pixels: the terrain in brown, modules in
green (red where an edge runs to the left, blue dots at each module's first
point), the pit line (a wheel below it ends the run) dashed red.  The rocks of
overhang drops are dark grey, and each drop is marked over its crest by its
kinds (from the generator's plans): D a drop, J one reached by a jump, S a
stepped drop (SS two steps), R one with a jump out of its pull-away, H one
at the foot of a descent, P one that ends in a pit, o a dome for its rock;
the level's title lists them.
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
TABLES = os.path.join(HERE, '..', '..', 'game', 'levels', 'LevelTables.cpp')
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


def drops(levels):
    """{level: (set of module indices that are rocks, [(crest x, crest y, mark)])}
    of the kept layouts."""
    plans = levelgen.make_plans()
    chosen = levelgen.read_chosen()
    out = {}
    for n in levels:
        if n not in plans or n not in chosen:
            continue
        levelgen.layout_level(n, plans[n], chosen[n])
        marks = []
        for p in plans[n]:
            if p.role == 'drop':
                mark = 'S' * p.stepped + 'J' * p.jump_in + 'R' * p.jump_out + 'H' * p.descends + 'P' * p.pit or 'D'
                if p.rock.count >= levelgen.ARC_POINTS:
                    mark += 'o'
                marks.append((p.crest[0], p.crest[1] + 160.0, mark))
        out[n] = ({p.index for p in plans[n] if p.role == 'rock'}, sorted(marks))
    return out


KINDS = {'D': 'drop', 'J': 'jump into a drop', 'R': 'run-up jump out of a drop', 'H': 'drop at the foot of a descent',
         'P': 'drop into a pit', 'o': 'dome rock'}


def kinds_of(mark):
    """The kinds a drop's mark names."""
    out = ['drop of two steps' if 'SS' in mark else 'stepped drop' if 'S' in mark else None]
    out += [name for c, name in KINDS.items() if c in mark]
    return [k for k in out if k]


def draw_level(draw, data, n, ox, oy, scale, height, kinds=None):
    t, mods = data['levels'][n]
    rocks, marks = kinds.get(n, (set(), [])) if kinds else (set(), [])

    def p(x, y):
        return (ox + x * scale, oy + height - y * scale)
    ground = terrain_pixels(data['terrain'][t], t)
    draw.line([p(x, y) for x, y in ground], fill=(150, 100, 50), width=1)
    for x in range(0, 10010, 40):
        draw.line([p(x, PIT_Y), p(x + 20, PIT_Y)], fill=(220, 60, 60))
    for i, (offset, pts) in enumerate(mods):
        px = module_pixels(offset, pts, t)
        for (x0, y0), (x1, y1) in zip(px, px[1:]):
            colour = (80, 80, 80) if i in rocks else (200, 40, 40) if x1 < x0 else (30, 140, 30)
            draw.line([p(x0, y0), p(x1, y1)], fill=colour, width=2)
        fx, fy = p(*px[0])
        draw.ellipse([fx - 2, fy - 2, fx + 2, fy + 2], fill=(40, 60, 220))
    for x, y, mark in marks:
        draw.text(p(x, y), mark, fill=(120, 0, 160))
    names = sorted({k for _, _, m in marks for k in kinds_of(m)})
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
    kinds = drops(wanted)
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
