#!/usr/bin/python3
"""Layout picker: for each level, a layout attempt of the generator on which
the scripted driver takes three stars as a careful player would: full
throttle with its air control, slowing down over the module before each
overhang drop and crawling over its crest (its slow stretches, keyed to the
truck's place, turned into a plan of frames), on five pick-up draws and with
that plan's inputs moved by 3 frames either way; its slowest time as near as
can be to the level's aimed share of the three-star time; and after the
first few levels full throttle alone does not take three stars (see rank()).

    /usr/bin/python3 tools/levelgen/pick_layouts.py [--build build/rel] [--levels 2-70] [--attempts 400]
        [--jobs 6] [--slip-aim SHARE] [--aim SHARE] [--near 0.08]
    e.g. tools/levelgen/pick_layouts.py --levels 2-70 --attempts 400 --jobs 4

With --slip-aim (a share, e.g. 0.04), every candidate that qualifies is also
driven with one slip at a time (a 0.3 s lift-off or touch of the brake every
half second, as the level report does), and the picks aim at that share of
runs one slip ends as well: how a chapter's difficulty is set.  --aim, a share
of the three-star time, stands in for the levels' own aims, and --near (default
0.08) is how far from the aim a share may be for the search to stop: a narrow
one holds a chapter's median where it is when its middle levels are re-picked.

Drives the candidates with `tern_levels layouts` (a Release build), records the picks in tools/levelgen/layouts.txt, keeps the
picked levels' plans in game/levels/plans/ and rewrites the generated tables. A level already listed in layouts.txt
keeps its pick unless that attempt no longer passes; a level none of whose
attempts fully suits takes its best ranked one that qualifies, else keeps
its layout and plan as they are.
"""

import argparse
import functools
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
sys.path.insert(0, HERE)
import levelgen  # noqa: E402

BATCH = 10
# The driver's plan of each trial layout that has slow stretches: (frame, held speed or 0).
driver_plans = {}
# The share of runs one slip ends, of each trial layout tried with slips.
slip_shares = {}
# The trial layouts in which a drop lies at the foot of a descent.
descending = set()
SLIP_AIM = None
SHARE_AIM = None
NEAR = 0.08


def aim(level):
    """The driver's share of the three-star time a level aims at."""
    return SHARE_AIM if SHARE_AIM is not None else levelgen.target_share(level)


def span(text):
    """'2-70' or '3,7,12-14' as a list of level numbers."""
    out = []
    for part in text.split(','):
        a, _, b = part.partition('-')
        out += range(int(a), int(b or a) + 1)
    return out


def star_time(level, stars=3):
    """The time value a level's stars (1..3) ask for, from the game's table."""
    return levelgen.star_seconds(level, stars) * 10


def trial(build, pairs, processes):
    """{(level, attempt): [(finished, time value, x, damage)...]} of every
    valid layout among the (level, attempt) pairs."""
    with tempfile.TemporaryDirectory(prefix='layouts') as tmp:
        return run_trial(build, pairs, processes, tmp)


@functools.lru_cache(maxsize=1)
def level_plans():
    """The generator's module plans, made once a run: laying them out takes
    seconds, and every batch of trials lays out from the same ones."""
    return levelgen.make_plans()


def run_trial(build, pairs, processes, tmp):
    plans = level_plans()
    chunks = [[] for _ in range(processes)]
    k = 0
    for level, attempt in pairs:
        try:
            levelgen.layout_level(level, plans[level], attempt)
        except levelgen.LayoutError:
            continue
        if any(p.descends for p in plans[level] if p.role == 'drop'):
            descending.add((level, attempt))
        lines = ['layout %d %d' % (level, attempt)]
        for seg, oy, units in levelgen.level_modules(level, plans):
            lines.append('module %d %d %d %s' % (seg, oy, len(units), ' '.join('%d %d' % u for u in units)))
        zones = levelgen.level_zones(level, plans[level], attempt)
        if len(zones) > 1:
            lines += ['zone %.1f %.1f' % z for z in zones]
        lines.append('end')
        chunks[k % processes].append('\n'.join(lines))
        k += 1
    procs = []
    for i, chunk in enumerate(chunks):
        if not chunk:
            continue
        path = os.path.join(tmp, 'l%d.txt' % i)
        with open(path, 'w') as f:
            f.write('\n'.join(chunk) + '\n')
        cmd = [os.path.join(build, 'tools', 'levels', 'tern_levels'), 'layouts', '--layouts', path]
        if SLIP_AIM is not None:
            cmd.append('--slips')
        procs.append(subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True))
    results = {}
    driver_plans.clear()
    slip_shares.clear()
    for p in procs:
        out, _ = p.communicate()
        for line in out.splitlines():
            if not line.startswith('layout '):
                continue
            head, _, runs = line.partition(':')
            _, level, attempt = head.split()
            runs, _, plan = runs.partition(' plan ')
            runs, _, slips = runs.partition(' slips ')
            if slips:
                tried, ended = (int(x) for x in slips.split())
                slip_shares[(int(level), int(attempt))] = ended / tried if tried else 0.0
            v = runs.split()
            results[(int(level), int(attempt))] = [
                (v[i] == '1', int(v[i + 1]), float(v[i + 2]), int(v[i + 3])) for i in range(0, len(v), 4)]
            driver_plans[(int(level), int(attempt))] = [(int(f), float(h)) for f, h in
                                                 (step.split(':') for step in plan.split())]
    return results


FREE_LEVELS = 5          # full throttle alone may still take these levels' three stars
BAND = (0.6, 0.97)       # the driver's time as a share of the three-star time


def rank(level, runs, attempt=None):
    """How well a layout suits its level, 0 when it does not qualify: the
    driver (its slow stretches, the air control) must take three stars on
    every run (five draws, and its inputs moved by 3 frames either way);
    after the first few levels full throttle alone must not take them on any
    draw, and after the first chapter the careless driver must not finish.
    Then the nearer the driver's share of the three-star time is to the
    level's aim (and to the slip aim, when there is one), the better."""
    limit = star_time(level)
    if len(runs) not in (11, 13):
        return 0
    throttle, careless_fin, driver = runs[:5], runs[5][0], runs[6:]
    if not all(f and t <= limit for f, t, _, _ in driver):
        return 0
    if level > FREE_LEVELS and any(f and t <= limit for f, t, _, _ in throttle):
        return 0
    share = max(t for _, t, _, _ in driver) / limit
    score = 1.0
    if BAND[0] <= share <= BAND[1]:
        score += 1.0
    score += 1.0 - min(1.0, abs(share - aim(level)) / 0.3)
    if not any(f for f, _, _, _ in throttle):
        score += 0.2
    # The first chapter is for everyone: a careless driver finishes its
    # levels without drops. After it, driving carelessly through a level's
    # drops must not pay.
    chapter = (level - 1) // 10 + 1
    if chapter == 1 and careless_fin:
        score += 0.5
    elif chapter >= 2 and careless_fin:
        score -= 0.5
    if SLIP_AIM is not None:
        slips = slip_shares.get((level, attempt))
        score += 0.0 if slips is None else 2.0 * (1.0 - min(1.0, abs(slips - SLIP_AIM) / 0.03))
    # A level whose drops may lie at the foot of a descent shows one.
    if (level, attempt) in descending:
        score += 1.0
    return score


def wants_descent(level):
    return any(p.downhill for p in level_plans()[level] if p.role == 'drop')


def passes(level, runs, attempt=None):
    """Good enough to stop looking: in the band and near the level's aim
    (and the slip aim, when there is one)."""
    if not rank(level, runs, attempt):
        return False
    share = max(t for _, t, _, _ in runs[6:]) / star_time(level)
    if level < levelgen.FIRST_DROP_LEVEL and not runs[5][0]:
        return False
    if SLIP_AIM is not None and abs(slip_shares.get((level, attempt), -1.0) - SLIP_AIM) > 0.01:
        return False
    if wants_descent(level) and (level, attempt) not in descending:
        return False
    return BAND[0] <= share <= BAND[1] and abs(share - aim(level)) <= NEAR


def write_plan(level, steps):
    path = os.path.join(levelgen.PLANS_DIR, 'level%02d.plan' % level)
    with open(path, 'w') as f:
        if steps:
            f.write('# level %d: full throttle with the air control, holding the plan speeds before each gap; three stars with '
                    'the pick-ups drawn five ways and the inputs moved by 3 frames\n' % level)
            for frame, hold in steps:
                f.write('%d H auto %.1f\n' % (frame, hold) if hold > 0 else '%d A auto\n' % frame)
        else:
            f.write('# level %d: full throttle with the air control takes three stars with the pick-ups '
                    'drawn five ways\n0 A auto\n' % level)
    if os.path.exists(path + '.failed'):
        os.remove(path + '.failed')


def main():
    global SLIP_AIM, SHARE_AIM, NEAR
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--build', default='build/rel', help='a Release build folder')
    ap.add_argument('--levels', default='2-70', help="levels, e.g. 2-70 or 3,7,12-14")
    ap.add_argument('--attempts', type=int, default=400, help='layout attempts tried per level at most')
    ap.add_argument('--jobs', type=int, default=6, help='processes')
    ap.add_argument('--slip-aim', type=float, help="the share of runs one slip may end (e.g. 0.04)")
    ap.add_argument('--aim', type=float, help="a share of the three-star time in place of the levels' own aims")
    ap.add_argument('--near', type=float, default=NEAR, help='how far from the aim a share may be to stop looking')
    args = ap.parse_args()
    build, levels, max_attempts, processes = args.build, span(args.levels), args.attempts, args.jobs
    SLIP_AIM, SHARE_AIM, NEAR = args.slip_aim, args.aim, args.near
    chosen = levelgen.read_chosen()
    picked = {}
    steps = {}
    best = {}

    def consider(res):
        for (lv, attempt), runs in sorted(res.items()):
            if lv in picked:
                continue
            score = rank(lv, runs, attempt)
            if passes(lv, runs, attempt):
                picked[lv] = attempt
                steps[lv] = driver_plans.get((lv, attempt), [])
            elif score > best.get(lv, (0, 0, None))[0]:
                best[lv] = (score, attempt, driver_plans.get((lv, attempt), []))

    # Earlier picks that still pass are kept.
    kept = [lv for lv in levels if lv in chosen]
    consider(trial(build, [(lv, chosen[lv]) for lv in kept], processes))
    for start in range(0, max_attempts, BATCH):
        todo = [lv for lv in levels if lv not in picked]
        if not todo:
            break
        consider(trial(build, [(lv, a) for lv in todo for a in range(start, start + BATCH)], processes))
        print('attempts %d..%d: %d of %d levels picked' % (start, start + BATCH - 1, len(picked), len(levels)),
              flush=True)
    notes = {}
    if os.path.exists(levelgen.CHOSEN_PATH):
        for line in open(levelgen.CHOSEN_PATH):
            head, _, note = line.partition('#')
            if head.split():
                notes[int(head.split()[0])] = note.strip()
    for lv in levels:
        if lv not in picked and lv in best:
            # None near its aim: the best ranked layout that qualifies.
            picked[lv], steps[lv] = best[lv][1], best[lv][2]
            notes[lv] = 'off its aim (rank %.2f)' % best[lv][0]
        elif lv in picked:
            notes[lv] = ''
        if lv in picked:
            chosen[lv] = picked[lv]
            write_plan(lv, steps[lv])
        # A level none of whose attempts qualifies keeps its layout and plan.
    levelgen.write_chosen(chosen, notes)
    missing = [lv for lv in levels if lv not in picked]
    print('not picked:', ' '.join(map(str, missing)) or 'none')
    levelgen.write_outputs()
    return 0


if __name__ == '__main__':
    sys.exit(main())
