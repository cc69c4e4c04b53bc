#!/usr/bin/python3
"""Searches the widths of the fourteen wheel pictures (the wheel's radius is
half its picture's width) for which level 1 never crashes more runs with a
set than with the set before it (or, with --by fails, never fails more), and
its best time never gets worse.

Each trial width is measured by the wheel-set battery of the level tool
(`tern_levels wheels` of a Release build): trial
pictures are drawn into a scratch copy of resources/ipad in the slots of the
fourteen sets, so one process measures up to fourteen widths. Measurements are
kept in a cache file and reused; the search itself then picks, from the
measured widths, fourteen strictly growing ones starting at the first set's.

  /usr/bin/python3 tools/search_wheel_widths.py --widths 70-130
  /usr/bin/python3 tools/search_wheel_widths.py --widths 70-130 --step 4   # each set at least 4 px wider
  /usr/bin/python3 tools/search_wheel_widths.py --widths 70,80,82 --battery-seed 777 --cache build/other.json
  /usr/bin/python3 tools/search_wheel_widths.py --widths 70-130 --pool build/other.json   # both batteries' runs
  /usr/bin/python3 tools/search_wheel_widths.py --widths 70-140 --by fails   # every failure, pits and time-outs too

Without a chain that holds, it prints the closest one: the smallest rise in
all, then the fewest rises.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from gameart.registry import render  # noqa: E402
from gameart import trucks  # noqa: E402

ROOT = os.path.dirname(HERE)
SETS = 14
LINE = re.compile(r"wheels (\d+) \(radius ([\d.]+) m\): (\d+) of (\d+) runs fail \((.*)\), best time value (\d+)")


def wheel_name(slot):
    return "wheel.png" if slot == 0 else "wheel%d.png" % (slot + 1)


def scratch_resources(widths, root):
    """resources/ with ipad/ linked to the game's art but the wheels drawn at the trial widths."""
    src = os.path.join(ROOT, "resources", "ipad")
    ipad = os.path.join(root, "ipad")
    os.makedirs(ipad)
    for name in os.listdir(src):
        if not name.startswith("wheel"):
            os.symlink(os.path.join(src, name), os.path.join(ipad, name))
    for slot, w in enumerate(widths):
        render(trucks.draw_wheel(slot), w, w, 1.0).save(os.path.join(ipad, wheel_name(slot)))
    return root


def start_measure(binary, widths, root, battery_seed):
    return subprocess.Popen([binary, "wheels", "--resources", scratch_resources(widths, root),
                             "--sets", "0-%d" % (len(widths) - 1), "--battery-seed", str(battery_seed)],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, errors="replace")


def measure(binary, widths, procs, cache, battery_seed):
    todo = [w for w in widths if str(w) not in cache]
    if not todo:
        return
    per = -(-len(todo) // procs)
    per = min(SETS, max(1, per))
    chunks = [todo[i:i + per] for i in range(0, len(todo), per)]
    with tempfile.TemporaryDirectory(prefix="wheel_search") as tmp:
        while chunks:
            running = []
            for k, chunk in enumerate(chunks[:procs]):
                running.append((chunk, start_measure(binary, chunk, os.path.join(tmp, "r%d_%d" % (len(chunks), k)), battery_seed)))
            chunks = chunks[procs:]
            for chunk, p in running:
                out, _ = p.communicate()
                for line in out.splitlines():
                    m = LINE.search(line)
                    if m:
                        w = chunk[int(m.group(1))]
                        cache[str(w)] = dict(radius=float(m.group(2)), fails=int(m.group(3)), runs=int(m.group(4)),
                                             detail=m.group(5), best=int(m.group(6)))
                        print("%3d px  %s" % (w, line.strip()), flush=True)
                missing = [w for w in chunk if str(w) not in cache]
                if missing:
                    sys.exit("no result for widths %s (exit %s)" % (missing, p.returncode))


def crashes(entry):
    """Runs of a measurement that ended in a crash (the rest of its failures
    are falls into a pit and time-outs)."""
    m = re.match(r"(\d+) crashed", entry["detail"])
    return int(m.group(1)) if m else entry["crashes"]


def chains(cache, first, step):
    """The best chain of SETS widths from first: each at least step px wider
    than the one before, with no more counted runs (the "fails" field: crashes
    or failures, as chosen) and no slower. Among the valid ones: fewest counted
    runs in all, then the widest last set."""
    widths = sorted(int(w) for w in cache)
    r = {w: cache[str(w)] for w in widths}
    if first not in r:
        return None
    # best[w][n]: (total fails, -last width, chain) of a chain of n sets ending at w.
    best = {first: {1: (r[first]["fails"], [first])}}
    for w in widths:
        for n, (total, chain) in list(best.get(w, {}).items()):
            if n == SETS:
                continue
            for v in widths:
                if v - w < step or r[v]["fails"] > r[w]["fails"] or r[v]["best"] > r[w]["best"]:
                    continue
                cand = (total + r[v]["fails"], chain + [v])
                have = best.setdefault(v, {}).get(n + 1)
                if have is None or cand[0] < have[0] or (cand[0] == have[0] and cand[1] > have[1]):
                    best[v][n + 1] = cand
    done = [best[w][SETS] for w in best if SETS in best[w]]
    if not done:
        return None
    return min(done, key=lambda c: (c[0], -c[1][-1]))[1]


def closest(cache, first, step):
    """When no chain holds: the chain of SETS widths from first, each at least
    step px wider and no slower than the one before, whose counted runs rise by
    the least in all (rises of a few runs are within the battery's noise; one
    large rise is a set that really does worse), then with the fewest rises."""
    widths = sorted(int(w) for w in cache)
    r = {w: cache[str(w)] for w in widths}
    best = {first: {1: ((0, 0), [first])}}
    for w in widths:
        for n, ((amount, rises), chain) in list(best.get(w, {}).items()):
            if n == SETS:
                continue
            for v in widths:
                if v - w < step or r[v]["best"] > r[w]["best"]:
                    continue
                up = max(0, r[v]["fails"] - r[w]["fails"])
                cand = ((amount + up, rises + (up > 0)), chain + [v])
                have = best.setdefault(v, {}).get(n + 1)
                if have is None or cand[0] < have[0]:
                    best[v][n + 1] = cand
    done = [best[w][SETS] for w in best if SETS in best[w]]
    return min(done, key=lambda c: c[0])[1] if done else None


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--widths", default="70-130", help="even widths a-b, or a list a,b,c, to measure (design pixels)")
    ap.add_argument("--step", type=int, default=2, help="least step between sets (px)")
    ap.add_argument("--procs", type=int, default=3)
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "rel", "tools", "levels", "tern_levels"))
    ap.add_argument("--battery-seed", type=int, default=12345, help="draws another battery of the same kind")
    ap.add_argument("--cache", default=os.path.join(ROOT, "build", "wheel_search.json"))
    ap.add_argument("--by", choices=["crashes", "fails"], default="crashes",
                    help="the count that must not rise from one set to the next")
    ap.add_argument("--pool", action="append", default=[],
                    help="another cache (another battery, --battery-seed) whose runs are added in for the choice")
    args = ap.parse_args()
    if "-" not in args.widths:
        widths = [int(x) for x in args.widths.split(",")]
    else:
        a, b = (int(x) for x in args.widths.split("-"))
        widths = list(range(a + a % 2, b + 1, 2))
    if any(w % 2 for w in widths):
        ap.error("widths must be even (the half-size set is exact)")
    cache = json.load(open(args.cache)) if os.path.exists(args.cache) else {}
    try:
        measure(args.binary, widths, args.procs, cache, args.battery_seed)
    finally:
        with open(args.cache, "w") as f:
            json.dump(cache, f, indent=1, sort_keys=True)
    for other in args.pool:
        more = json.load(open(other))
        cache = {k: dict(c, fails=c["fails"] + more[k]["fails"], runs=c["runs"] + more[k]["runs"],
                         crashes=crashes(c) + crashes(more[k]), best=min(c["best"], more[k]["best"]),
                         detail="%d crashed, pooled" % (crashes(c) + crashes(more[k])))
                 for k, c in cache.items() if k in more}
    # The chain is searched on the chosen count, kept under "fails".
    counted = {k: dict(c, fails=crashes(c) if args.by == "crashes" else c["fails"]) for k, c in cache.items()}
    for w in sorted(int(k) for k in cache):
        c = cache[str(w)]
        print("%3d px  radius %.3f m  %4d of %d fail (%s)  best %d" % (w, c["radius"], c["fails"], c["runs"],
                                                                       c["detail"], c["best"]))
    first = widths[0]
    chain = chains(counted, first, args.step)
    status = 0
    if not chain:
        print("no chain of %d sets with steps of at least %d px; the closest:" % (SETS, args.step))
        chain = closest(counted, first, args.step)
        status = 1
        if not chain:
            return status
    print("widths:", " ".join(str(w) for w in chain))
    print("fails: ", " ".join(str(cache[str(w)]["fails"]) for w in chain))
    print("crashes:", " ".join(str(crashes(cache[str(w)])) for w in chain))
    print("best:  ", " ".join(str(cache[str(w)]["best"]) for w in chain))
    return status


if __name__ == "__main__":
    sys.exit(main())
