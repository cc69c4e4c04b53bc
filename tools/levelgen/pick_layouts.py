#!/usr/bin/python3
"""Layout picker: for each level, the first layout attempt of the generator
that asks for air control: the scripted driver holding the accelerator with
its air control on takes three stars with the pick-ups drawn five ways,
while after the first few levels full throttle alone does not (and better
crashes); the careless driver (a 0.3 s lift-off every 3 s) had better finish
in the first chapter and crash from the third on (see rank()).

    /usr/bin/python3 tools/levelgen/pick_layouts.py BUILD_DIR [LEVELS] [MAX_ATTEMPTS] [PROCESSES]
    e.g. tools/levelgen/pick_layouts.py build/rel 2-70 400 4

Drives the candidates with the game tests' layout trial (a Release build of
tern_game_tests), records the picks in tools/levelgen/layouts.txt, keeps the
picked levels' plans (full throttle with air control) in game/levels/plans/
and rewrites the generated tables. A level already listed in layouts.txt
keeps its pick unless that attempt no longer passes; a level none of whose
attempts fully suits takes its best ranked one that qualifies, else keeps
its layout and plan as they are.
"""

import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
sys.path.insert(0, HERE)
import levelgen  # noqa: E402

BATCH = 10


def span(text):
    """'2-70' or '3,7,12-14' as a list of level numbers."""
    out = []
    for part in text.split(','):
        a, _, b = part.partition('-')
        out += range(int(a), int(b or a) + 1)
    return out


def star_time(level, stars=3):
    """The time value a level's stars (1..3) ask for, from the game's table."""
    path = os.path.join(ROOT, 'game', 'gameplay', 'GameManager.cpp')
    text = open(path).read()
    body = text[text.index('kStarTimes[kLevels][3] = {'):]
    body = body[body.index('{') + 1:body.index('};')]
    rows = [tuple(int(v) for v in m) for m in re.findall(r'\{(\d+), (\d+), (\d+)\}', body)]
    return rows[level - 1][stars - 1] * 10


def trial(build, pairs, processes):
    """{(level, attempt): [(finished, time value, x, damage)...]} of every
    valid layout among the (level, attempt) pairs."""
    with tempfile.TemporaryDirectory(prefix='layouts') as tmp:
        return run_trial(build, pairs, processes, tmp)


def run_trial(build, pairs, processes, tmp):
    plans = levelgen.make_plans()
    chunks = [[] for _ in range(processes)]
    k = 0
    for level, attempt in pairs:
        try:
            levelgen.layout_level(level, plans[level], attempt)
        except levelgen.LayoutError:
            continue
        lines = ['layout %d %d' % (level, attempt)]
        for seg, oy, units in levelgen.level_modules(level, plans):
            lines.append('module %d %d %d %s' % (seg, oy, len(units), ' '.join('%d %d' % u for u in units)))
        lines.append('end')
        chunks[k % processes].append('\n'.join(lines))
        k += 1
    env = dict(os.environ, TERN_TEST_DATA=os.path.join(ROOT, 'tests', 'data'),
               TERN_RESOURCES=os.path.join(ROOT, 'resources'))
    procs = []
    for i, chunk in enumerate(chunks):
        if not chunk:
            continue
        path = os.path.join(tmp, 'l%d.txt' % i)
        with open(path, 'w') as f:
            f.write('\n'.join(chunk) + '\n')
        procs.append(subprocess.Popen(
            [os.path.join(build, 'tests', 'tern_game_tests'), '--gtest_also_run_disabled_tests',
             '--gtest_filter=PlanSearch.DISABLED_TryLayouts'],
            env=dict(env, TERN_LAYOUTS=path), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True))
    results = {}
    for p in procs:
        out, _ = p.communicate()
        for line in out.splitlines():
            if not line.startswith('layout '):
                continue
            head, _, runs = line.partition(':')
            _, level, attempt = head.split()
            v = runs.split()
            results[(int(level), int(attempt))] = [
                (v[i] == '1', int(v[i + 1]), float(v[i + 2]), int(v[i + 3])) for i in range(0, len(v), 4)]
    return results


FREE_LEVELS = 5          # full throttle alone may still take these levels' three stars


def rank(level, runs):
    """How well a layout suits its level, 0 when it does not qualify: the
    driver with air control (full throttle, the air to it) must take three
    stars on every draw; after the first few levels full throttle alone must
    not on any draw, and better crashes on every one; the careless driver
    had better finish in the first chapter and crash from the third on."""
    limit = star_time(level)
    if len(runs) != 11:
        return 0
    throttle, careless_fin, air = runs[:5], runs[5][0], runs[6:]
    if not all(f and t <= limit for f, t, _, _ in air):
        return 0
    if level <= FREE_LEVELS:
        return 3
    if any(f and t <= limit for f, t, _, _ in throttle):
        return 0
    score = 1 + (not any(f for f, _, _, _ in throttle))
    chapter = (level - 1) // 10 + 1
    if (chapter == 1 and careless_fin) or (chapter >= 3 and not careless_fin) or chapter == 2:
        score += 1
    return score


def passes(level, runs):
    return rank(level, runs) == 3


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else 'build/rel'
    levels = span(sys.argv[2] if len(sys.argv) > 2 else '2-70')
    max_attempts = int(sys.argv[3]) if len(sys.argv) > 3 else 400
    processes = int(sys.argv[4]) if len(sys.argv) > 4 else 6
    chosen = levelgen.read_chosen()
    picked = {}
    # Keep earlier picks that still pass.
    kept = [lv for lv in levels if lv in chosen]
    res = trial(build, [(lv, chosen[lv]) for lv in kept], processes)
    for lv in kept:
        runs = res.get((lv, chosen[lv]))
        if runs and passes(lv, runs):
            picked[lv] = chosen[lv]
    best = {}
    for start in range(0, max_attempts, BATCH):
        todo = [lv for lv in levels if lv not in picked]
        if not todo:
            break
        res = trial(build, [(lv, a) for lv in todo for a in range(start, start + BATCH)], processes)
        for (lv, attempt), runs in sorted(res.items()):
            if lv in picked:
                continue
            if passes(lv, runs):
                picked[lv] = attempt
            else:
                # The best ranked so far, then the one whose air-control runs got furthest.
                far = rank(lv, runs) * 1e9 + sum(x for _, _, x, _ in runs[6:])
                if far > best.get(lv, (-1, 0))[0]:
                    best[lv] = (far, attempt)
        print('attempts %d..%d: %d of %d levels picked' % (start, start + BATCH - 1, len(picked), len(levels)),
              flush=True)
    # Levels outside this run keep their lines as they are.
    notes = {}
    if os.path.exists(levelgen.CHOSEN_PATH):
        for line in open(levelgen.CHOSEN_PATH):
            head, _, note = line.partition('#')
            if head.split():
                notes[int(head.split()[0])] = note.strip()
    for lv in levels:
        if lv not in picked and lv in best and best[lv][0] >= 1e9:
            picked[lv] = best[lv][1]
            chosen[lv] = picked[lv]
            notes[lv] = 'ranked %d of 3' % int(best[lv][0] // 1e9)
            continue
        if lv in picked:
            chosen[lv] = picked[lv]
            notes[lv] = ''
        # A level none of whose attempts qualifies keeps its layout and plan.
    with open(levelgen.CHOSEN_PATH, 'w') as f:
        f.write('# level, layout attempt of tools/levelgen/levelgen.py (written by pick_layouts.py)\n')
        for lv in sorted(chosen):
            note = notes.get(lv, '')
            f.write('%d %d%s\n' % (lv, chosen[lv], '  # ' + note if note else ''))
    for lv in sorted(picked):
        path = os.path.join(levelgen.PLANS_DIR, 'level%02d.plan' % lv)
        with open(path, 'w') as f:
            f.write('# level %d: full throttle with the air control takes three stars with the pick-ups '
                    'drawn five ways\n0 A auto\n' % lv)
        if os.path.exists(path + '.failed'):
            os.remove(path + '.failed')
    missing = [lv for lv in levels if lv not in picked]
    print('not picked:', ' '.join(map(str, missing)) or 'none')
    levelgen.write_outputs()
    return 0


if __name__ == '__main__':
    sys.exit(main())
