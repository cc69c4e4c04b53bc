#!/usr/bin/python3
"""Layout picker by the player population: for each level, plays its layout
attempts with the scripted players (`tern_levels population --layouts`) and
keeps the one that suits the level best:

- the never-braking player (reckless) must not take three stars;
- the plan (the driver's held speeds as frames) keeps three stars with its
  inputs moved by 6 frames either way and given 0.1 s late;
- the best players take three stars on every pick-up draw;
- the drawn players finish about as often as the level's place on the
  difficulty curve asks (target(): about 0.9 at level 2 falling to 0.35 at
  level 70, never under 0.25);
- the best players' time is a good share of the three-star time (0.6-0.97).

The kept attempt's driver plan is then taken from `tern_levels layouts` (as
pick_layouts.py does): it must take three stars on five pick-up draws and
with its inputs moved by 3 frames.

    /usr/bin/python3 tools/levelgen/pick_by_players.py --levels 11-70 --attempts 0-19 --jobs 3
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import levelgen  # noqa: E402
import road  # noqa: E402
import pick_layouts  # noqa: E402
from dump_layouts import layout_text  # noqa: E402
from pick_layouts import span  # noqa: E402

# Level 1's widest gap, unscaled pixels (8.8 m of level data): from the
# third chapter on, a layout with a gap as wide is worth more.
LEVEL1_WIDEST = 565.0
# How much more a candidate must score than the level as kept to replace it.
MARGIN = 0.3
PLAYERS = 'drawn:16,best:4,reckless:4,plan:9'


def target(level):
    """The drawn players' finish rate a level aims at."""
    return 0.9 - 0.55 * (level - 2) / 68.0


def score(level, res, widest=0.0):
    """Higher is better."""
    drawn, best, reckless, plan = res['drawn'], res['best'], res['reckless'], res['plan']
    s = 0.0
    s -= 4.0 * reckless['three_star_rate']
    s += 3.0 * plan['three_star_rate']
    s += 2.0 * best['three_star_rate'] + (0.5 if best['three_on_every_draw'] else 0.0)
    fin = drawn['finish_rate']
    s -= 3.0 * abs(fin - target(level))
    if fin < 0.25:
        s -= 2.0
    share = best['best_share'] or drawn['best_share']
    if 0.6 <= share <= 0.97:
        s += 0.5
    else:
        s += 0.5 - min(0.5, abs(share - 0.6) * 2.0)
    if level > 20 and widest >= LEVEL1_WIDEST:
        s += 0.5
    return s


def population(build, texts, jobs, views=False):
    with tempfile.NamedTemporaryFile('w', suffix='.txt', delete=False) as f:
        f.write('\n'.join(texts) + '\n')
        path = f.name
    try:
        out = subprocess.run(['nice', os.path.join(build, 'tools', 'levels', 'tern_levels'), 'population',
                              '--layouts', path, '--archetype', PLAYERS, '--json', '--jobs', str(jobs)] +
                             (['--views'] if views else []),
                             capture_output=True, text=True, check=True).stdout
    finally:
        os.remove(path)
    results = {}
    for line in out.splitlines():
        if line.startswith('{'):
            r = json.loads(line)
            results[(r['level'], r['attempt'])] = r
    return results


def summary(r):
    return 'drawn %.2f best %.2f%s reckless %.2f plan %.2f share %.2f' % (
        r['drawn']['finish_rate'], r['best']['three_star_rate'], '*' if r['best']['three_on_every_draw'] else '',
        r['reckless']['three_star_rate'], r['plan']['three_star_rate'], r['best']['best_share'])


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--build', default='build/rel')
    ap.add_argument('--levels', default='2-70')
    ap.add_argument('--attempts', default='0-19')
    ap.add_argument('--jobs', type=int, default=3)
    ap.add_argument('--dry', action='store_true', help='print the scores, keep nothing')
    ap.add_argument('--cache', help="a file of the population's results: read when it exists, then written")
    ap.add_argument('--tops', type=int, default=8, help='how many of a level\'s best candidates the driver tries')
    ap.add_argument('--kept', help="the population's results (--json, the same players) on the levels as kept: a "
                                   "level keeps its layout unless a candidate scores MARGIN more")
    ap.add_argument('--sloped', action='store_true', help='lay the candidates out with sloped islands')
    ap.add_argument('--need-best', action='store_true',
                    help='only candidates on which the best players take three stars on every pick-up draw')
    ap.add_argument('--need-views', action='store_true',
                    help='only candidates whose every hazard is in view 1.5 s (the population plays them with '
                         '--views); a kept level with a hazard in view less long gives way to one scoring at '
                         'most MARGIN less')
    args = ap.parse_args()
    levels = span(args.levels)
    rules = road.SLOPED_LEVELS if args.sloped else road.NEW_LEVELS
    plans = levelgen.make_plans()
    kept_scores = {}
    if args.kept:
        for line in open(args.kept):
            if line.startswith('{'):
                r = json.loads(line)
                kept_scores[r['level']] = (score(r['level'], r), r)
    chosen = levelgen.read_chosen()
    kept_new, kept_sloped = set(road.NEW_LEVELS), set(road.SLOPED_LEVELS)
    # The candidates are laid out with the later rules (or sloped islands).
    rules.update(levels)
    results = {}
    if args.cache and os.path.exists(args.cache):
        for line in open(args.cache):
            r = json.loads(line)
            results[(r['level'], r['attempt'])] = r
    texts = []
    for level in levels:
        for attempt in span(args.attempts):
            if (level, attempt) in results:
                continue
            try:
                levelgen.layout_level(level, plans[level], attempt)
            except levelgen.LayoutError:
                continue
            texts.append(layout_text(level, plans, attempt))
    print('%d layouts to play' % len(texts), flush=True)
    # In batches, each kept in the cache as it ends.
    for start in range(0, len(texts), 120):
        results.update(population(args.build, texts[start:start + 120], args.jobs, args.need_views))
        print('%d of %d played' % (min(start + 120, len(texts)), len(texts)), flush=True)
        if args.cache:
            with open(args.cache, 'w') as f:
                for r in results.values():
                    f.write(json.dumps(r) + '\n')
    wanted = set(span(args.attempts))
    results = {k: r for k, r in results.items() if k[0] in levels and k[1] in wanted}
    ranked = {}
    for (level, attempt), r in results.items():
        if args.need_best and not r['best']['three_on_every_draw']:
            continue
        if args.need_views and (r.get('hazard_view') or {}).get('under_1_5', 1) != 0:
            continue
        links = levelgen.layout_level(level, plans[level], attempt)
        widest = max((ln.gap for ln in links if ln.is_gap), default=0.0)
        ranked.setdefault(level, []).append((score(level, r, widest), attempt, r))
    steps = {}
    tops = {level: sorted(ranked.get(level, []), key=lambda c: -c[0])[:args.tops] for level in levels}
    # The driver's trial of every level's best candidates, in one batch.
    driver = pick_layouts.trial(args.build, [(level, a) for level in levels for _, a, _ in tops[level]], args.jobs)
    plans_of = dict(pick_layouts.driver_plans)
    for level in levels:
        if not tops[level]:
            print('level %d: no layout' % level)
            continue
        limit = pick_layouts.star_time(level)
        for sc, attempt, r in tops[level]:
            runs = driver.get((level, attempt))
            # One run: full throttle alone takes three stars (the plan is full throttle).
            ok = runs is not None and (len(runs) in (11, 13) and all(f and t <= limit for f, t, _, _ in runs[6:]) or
                                       len(runs) == 1 and runs[0][0] and runs[0][1] <= limit)
            # After the first few levels full throttle alone never takes three stars.
            if ok and level > pick_layouts.FREE_LEVELS:
                ok = len(runs) > 1 and not any(f and t <= limit for f, t, _, _ in runs[:5])
            print('level %d attempt %d score %.2f %s driver %s' % (level, attempt, sc, summary(r),
                                                                    'ok' if ok else 'fails'), flush=True)
            if ok:
                steps[level] = (attempt, sc, plans_of.get((level, attempt), []))
                break
        else:
            print('level %d: NONE of its best layouts suits the driver' % level, flush=True)
    # A level keeps its layout unless the new one scores clearly better.
    road.NEW_LEVELS.clear()
    road.NEW_LEVELS.update(kept_new)
    road.SLOPED_LEVELS.clear()
    road.SLOPED_LEVELS.update(kept_sloped)
    for level in levels:
        if level not in steps:
            continue
        attempt, sc, st = steps[level]
        kept_short = args.need_views and (kept_scores.get(level, (0, {}))[1].get('hazard_view') or {}).get(
            'under_1_5', 0) != 0
        margin = -MARGIN if kept_short else MARGIN
        if level in kept_scores and kept_scores[level][0] + margin >= sc:
            print('level %d keeps its layout (score %.2f, %s)' % (level, kept_scores[level][0],
                                                                  summary(kept_scores[level][1])))
            del steps[level]
            continue
        print('level %d takes attempt %d (score %.2f)' % (level, attempt, sc))
        chosen[level] = attempt
        rules.add(level)
        (road.NEW_LEVELS if args.sloped else road.SLOPED_LEVELS).discard(level)
    if args.dry:
        return 0
    for level, (_, _, st) in steps.items():
        pick_layouts.write_plan(level, st)
    levelgen.write_chosen(chosen)
    levelgen.write_outputs()
    return 0


if __name__ == '__main__':
    sys.exit(main())
