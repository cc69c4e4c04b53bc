#!/usr/bin/python3
"""Writes trial layouts (the format of `tern_levels ... --layouts FILE`) for
levels and attempts, and prints each layout's gaps.

    dump_layouts.py OUT --levels 11-20 [--attempts 0-9 | --kept] [--quiet]

--kept (the default) writes each level's kept attempt (layouts.txt), or the
first valid one after it; --attempts writes every valid attempt of a span
(with --new, laid out with the later rules; with --sloped, with sloped
islands; see road.NEW_LEVELS and road.SLOPED_LEVELS).
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import levelgen  # noqa: E402
from pick_layouts import span  # noqa: E402


def layout_text(level, plans, attempt):
    lines = ['layout %d %d' % (level, attempt)]
    for seg, oy, units in levelgen.level_modules(level, plans):
        lines.append('module %d %d %d %s' % (seg, oy, len(units), ' '.join('%d %d' % u for u in units)))
    lines += ['zone %.1f %.1f' % z for z in levelgen.level_zones(level, plans[level], attempt)]
    lines.append('end')
    return '\n'.join(lines)


def gaps_text(links):
    return ' '.join('%s@%.0fm/%.1fm %.1f-%.1f' % (ln.kind, ln.lip[0] / 32.0, ln.gap / 64.0, ln.v_lo, min(ln.v_hi, 99.0))
                    for ln in links if ln.is_gap)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('out')
    ap.add_argument('--levels', default='2-70')
    ap.add_argument('--attempts', help='a span of attempts, e.g. 0-29')
    ap.add_argument('--quiet', action='store_true')
    ap.add_argument('--new', action='store_true', help='lay the attempts out with the later rules')
    ap.add_argument('--sloped', action='store_true', help='lay the attempts out with sloped islands')
    args = ap.parse_args()
    plans = levelgen.make_plans()
    chosen = levelgen.read_chosen()
    if args.new:
        levelgen.road.NEW_LEVELS.update(span(args.levels))
    if args.sloped:
        levelgen.road.SLOPED_LEVELS.update(span(args.levels))
    out = []
    for level in span(args.levels):
        if args.attempts:
            tries = span(args.attempts)
        else:
            first = chosen.get(level, 0)
            tries = range(first, first + 1000)
        for attempt in tries:
            try:
                links = levelgen.layout_level(level, plans[level], attempt)
            except levelgen.LayoutError:
                continue
            out.append(layout_text(level, plans, attempt))
            if not args.quiet:
                print(level, attempt, gaps_text(links))
            if not args.attempts:
                break
    with open(args.out, 'w') as f:
        f.write('\n'.join(out) + '\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
