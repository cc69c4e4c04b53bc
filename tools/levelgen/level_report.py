#!/usr/bin/python3
"""Level report: how the levels play, per level and per chapter.

    /usr/bin/python3 tools/levelgen/level_report.py BUILD_DIR [LEVELS] [PROCESSES]
    e.g. tools/levelgen/level_report.py build/rel 1-70 4

Drives every level headless with the game tests' report runs (a Release
build of tern_game_tests, LevelReport.DISABLED_Report) and prints, per level:
the kept plan's slowest time over every pick-up draw and its input times moved
by 3 frames, that time as a share of the three-star time, full throttle
(finishes and three-star runs out of five draws, best time), the careless
driver (full throttle lifting off for 0.3 s every 3 s), and the share of the
kept plan's runs that one 0.3 s lift-off or brake press ends. Then the same
per chapter of ten levels. Times are on the game's clock (seconds).
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
sys.path.insert(0, HERE)
from pick_layouts import BAND, span  # noqa: E402


def run(build, levels, processes):
    env = dict(os.environ, TERN_TEST_DATA=os.path.join(ROOT, 'tests', 'data'),
               TERN_RESOURCES=os.path.join(ROOT, 'resources'))
    exe = os.path.join(build, 'tests', 'tern_game_tests')
    # Levels dealt round-robin, one process per share.
    shares = [levels[i::processes] for i in range(processes)]
    rows = {}
    with tempfile.TemporaryDirectory(prefix='levelreport') as tmp:
        procs = []
        for i, share in enumerate(shares):
            if not share:
                continue
            script = ' ; '.join('TERN_REPORT_LEVELS=%d %s --gtest_also_run_disabled_tests '
                                '--gtest_filter=LevelReport.DISABLED_Report' % (lv, exe) for lv in share)
            out = open(os.path.join(tmp, 'p%d.txt' % i), 'w')
            procs.append((subprocess.Popen(['bash', '-c', script], env=env, stdout=out,
                                           stderr=subprocess.DEVNULL), out))
        for p, out in procs:
            p.wait()
            out.close()
        for name in os.listdir(tmp):
            for line in open(os.path.join(tmp, name)):
                if line.startswith('report '):
                    f = line.split()
                    v = [int(x) for x in (f[1], f[3], f[5], f[6], f[7], f[8], f[10], f[11], f[12],
                                          f[14], f[15], f[17], f[18])]
                    rows[v[0]] = dict(t3=v[1], runs=v[2], fin=v[3], three=v[4], worst=v[5],
                                      ft_fin=v[6], ft_three=v[7], ft_best=v[8],
                                      careless=v[9], careless_time=v[10], slips=v[11], slip_ends=v[12])
    return rows


def secs(tv):
    return '-' if tv >= 99999 else '%.1f' % (tv / 10.0)


def report(rows):
    print('level  3-star  driver  share  all-3*  full-throttle(fin/3*/best)  careless  slip-ends')
    for level in sorted(rows):
        r = rows[level]
        share = r['worst'] / r['t3'] if r['worst'] < 99999 else float('inf')
        print('%5d  %6s  %6s  %5s  %3d/%-2d  %2d/%d  %2d/%d  %6s          %6s    %3d/%-3d %s' % (
            level, secs(r['t3']), secs(r['worst']), '%.2f' % share if share != float('inf') else '-',
            r['three'], r['runs'], r['ft_fin'], 5, r['ft_three'], 5, secs(r['ft_best']),
            secs(r['careless_time']) if r['careless'] else 'no', r['slip_ends'], r['slips'],
            '' if BAND[0] <= share <= BAND[1] else '(outside %.2f-%.2f)' % BAND))
    print()
    print('chapter  levels  driver-3*-everywhere  in-band  share(min/median/max)  full-throttle(fin/3*)  '
          'careless-fin  slip-ends')
    for c in range(7):
        lv = [l for l in range(10 * c + 1, 10 * c + 11) if l in rows]
        if not lv:
            continue
        rs = [rows[l] for l in lv]
        shares = sorted(r['worst'] / r['t3'] for r in rs if r['worst'] < 99999)
        every = sum(r['three'] == r['runs'] and r['runs'] > 0 for r in rs)
        band = sum(BAND[0] <= s <= BAND[1] for s in shares)
        ft_fin = sum(r['ft_fin'] > 0 for r in rs)
        ft_three = sum(r['ft_three'] > 0 for r in rs)
        careless = sum(r['careless'] for r in rs)
        slips = sum(r['slips'] for r in rs)
        ends = sum(r['slip_ends'] for r in rs)
        med = shares[len(shares) // 2] if shares else 0
        print('%7d  %6d  %20d  %7d  %5s/%5s/%5s  %13d/%-2d  %12d  %5.1f %%' % (
            c + 1, len(lv), every, band, '%.2f' % shares[0] if shares else '-', '%.2f' % med,
            '%.2f' % shares[-1] if shares else '-', ft_fin, ft_three, careless,
            100.0 * ends / slips if slips else 0.0))


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    build = sys.argv[1]
    levels = span(sys.argv[2]) if len(sys.argv) > 2 else list(range(1, 71))
    processes = int(sys.argv[3]) if len(sys.argv) > 3 else 4
    report(run(build, levels, processes))
    return 0


if __name__ == '__main__':
    sys.exit(main())
