#!/usr/bin/python3
"""Level report: how the levels play, per level and per chapter.

    /usr/bin/python3 tools/levelgen/level_report.py [--build build/rel] [--levels 1-70] [--jobs 4] [--slips]

Drives every level headless with `tern_levels report` (a Release build) and
prints, per level: the kept plan's slowest time over the five pick-up draws,
its inputs moved by -6 and +6 frames and given 0.1 s late, and how many of
those runs took three stars; that time as a share of the three-star time;
full throttle (finishes and three-star runs out of five draws, best time);
the careless driver (full throttle lifting off for 0.3 s every 3 s); the
reckless player's three-star runs (never brakes, turns the truck in the air);
the hazards' least view time; with --slips, the share of the kept plan's runs
one 0.3 s lift-off or brake press ends. Then the same per chapter of ten
levels. Times are on the game's clock (seconds). For the player population,
run `tern_levels population`.
"""

import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
sys.path.insert(0, HERE)
from pick_layouts import BAND  # noqa: E402

FIELDS = ('level t3 runs fin three worst ft_fin ft_three ft_best careless careless_time reckless_three '
          'slips slip_ends hazards least_view under').split()


def run(build, levels, jobs, slips):
    cmd = [os.path.join(build, 'tools', 'levels', 'tern_levels'), 'report', '--levels', levels,
           '--jobs', str(jobs), '--tsv'] + (['--slips'] if slips else [])
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    rows = {}
    for line in out.splitlines():
        if line.startswith('report\t'):
            f = line.split('\t')[1:]
            row = {k: (float(v) if k == 'least_view' else int(v)) for k, v in zip(FIELDS, f)}
            rows[row['level']] = row
    return rows


def secs(tv):
    return '-' if tv >= 99999 else '%.1f' % (tv / 10.0)


def report(rows):
    print('level  3-star  kept   share  kept-3*  full-throttle(fin/3*/best)  careless  reckless-3*  '
          'least-view  slip-ends')
    for level in sorted(rows):
        r = rows[level]
        share = r['worst'] / r['t3'] if r['worst'] < 99999 else float('inf')
        print('%5d  %6s  %5s  %5s  %3d/%-3d  %2d/5  %d/5  %6s          %6s    %d/5         %6.2f  %s %s' % (
            level, secs(r['t3']), secs(r['worst']), '%.2f' % share if share != float('inf') else '-',
            r['three'], r['runs'], r['ft_fin'], r['ft_three'], secs(r['ft_best']),
            secs(r['careless_time']) if r['careless'] else 'no', r['reckless_three'], r['least_view'],
            '%d/%d' % (r['slip_ends'], r['slips']) if r['slips'] else '-',
            '' if BAND[0] <= share <= BAND[1] else '(outside %.2f-%.2f)' % BAND))
    print()
    print('chapter  levels  kept-3*-everywhere  in-band  share(min/median/max)  full-throttle(fin/3*)  '
          'careless-fin  reckless-3*-levels  least-view  slip-ends')
    for c in range(7):
        lv = [l for l in range(10 * c + 1, 10 * c + 11) if l in rows]
        if not lv:
            continue
        rs = [rows[l] for l in lv]
        shares = sorted(r['worst'] / r['t3'] for r in rs if r['worst'] < 99999)
        every = sum(r['three'] == r['runs'] and r['runs'] > 0 for r in rs)
        band = sum(BAND[0] <= s <= BAND[1] for s in shares)
        slips = sum(r['slips'] for r in rs)
        ends = sum(r['slip_ends'] for r in rs)
        views = [r['least_view'] for r in rs if r['hazards']]
        med = shares[len(shares) // 2] if shares else 0
        print('%7d  %6d  %18d  %7d  %5s/%5s/%5s  %13d/%-2d  %12d  %18d  %10s  %s' % (
            c + 1, len(lv), every, band, '%.2f' % shares[0] if shares else '-', '%.2f' % med,
            '%.2f' % shares[-1] if shares else '-', sum(r['ft_fin'] > 0 for r in rs),
            sum(r['ft_three'] > 0 for r in rs), sum(r['careless'] for r in rs),
            sum(r['reckless_three'] > 0 for r in rs), '%.2f' % min(views) if views else '-',
            '%.1f %%' % (100.0 * ends / slips) if slips else '-'))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--build', default=os.path.join(ROOT, 'build', 'rel'), help='a Release build folder')
    ap.add_argument('--levels', default='1-70', help="levels, e.g. 2-70 or 3,7,12-14")
    ap.add_argument('--jobs', type=int, default=4, help='processes')
    ap.add_argument('--slips', action='store_true', help="also count the kept plan's runs one slip ends (slow)")
    args = ap.parse_args()
    report(run(args.build, args.levels, args.jobs, args.slips))
    return 0


if __name__ == '__main__':
    sys.exit(main())
