#!/usr/bin/python3
"""Measures what each upgrade does for the player population: every truck on
the first wheel set and every wheel set on the first truck, with
`tern_levels population` of a Release build, and prints per chapter the
finish rate and the mean of the levels' mean and best times, then every
place where an upgrade finishes fewer runs or is slower than the one before.

  /usr/bin/python3 tools/upgrade_population.py --binary build/rel/tools/levels/tern_levels
  /usr/bin/python3 tools/upgrade_population.py --players 40 --trucks 0-3 --sets 0
  /usr/bin/python3 tools/upgrade_population.py --resources /tmp/trial   # trial wheel pictures

Each configuration's figures are kept in a cache file (keyed by the
configuration, the players, the seed and the resources) so a table can be
printed again without running anything.
"""
import argparse
import json
import math
import os
import struct
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def span(text):
    out = []
    for part in text.split(","):
        a, _, b = part.partition("-")
        out += list(range(int(a), int(b or a) + 1))
    return out


def chapter_of(level):
    return (level - 1) // 10 + 1


def wheel_width(resources, wheel_set):
    """The width of a wheel set's picture (pixels), from its PNG header."""
    name = "wheel.png" if wheel_set == 0 else "wheel%d.png" % (wheel_set + 1)
    with open(os.path.join(resources, "ipad", name), "rb") as f:
        return struct.unpack(">I", f.read(24)[16:20])[0]


def parse_levels(out):
    """The drawn players' figures per level: one JSON object a line, the players under their archetype's name."""
    levels = []
    for line in out.splitlines():
        if line.strip():
            obj = json.loads(line)
            if obj.get("attempt", -1) == -1:
                levels.append(dict(obj["drawn"], level=obj["level"]))
    return levels


def run(args, truck, wheels):
    # The levels are built into the tool: a rebuilt tool measures afresh.
    key = "t%d w%d p%d s%d l%s r%s b%d" % (truck, wheels, args.players, args.seed, args.levels, args.resources or "",
                                          int(os.path.getmtime(args.binary)))
    if key in args.cache_data:
        return args.cache_data[key]
    env = dict(os.environ)
    if args.resources:
        env["TERN_RESOURCES"] = args.resources
    out = subprocess.run(["nice", args.binary, "population", "--levels", args.levels, "--players", str(args.players),
                          "--seed", str(args.seed), "--truck", str(truck), "--wheels", str(wheels), "--jobs",
                          str(args.jobs), "--json"], env=env, check=True, stdout=subprocess.PIPE, text=True).stdout
    levels = parse_levels(out)
    figures = {}
    for c in sorted({chapter_of(l["level"]) for l in levels}):
        ls = [l for l in levels if chapter_of(l["level"]) == c]
        runs = sum(l["runs"] for l in ls)
        done = [l for l in ls if l["finished"]]
        figures[str(c)] = {
            "runs": runs,
            "finish": 100.0 * sum(l["finished"] for l in ls) / runs,
            "three": 100.0 * sum(l["three_stars"] for l in ls) / runs,
            "mean": sum(l["mean_time"] for l in done) / max(1, len(done)),
            "best": sum(l["best_time"] for l in done) / max(1, len(done)),
            # per level finishes, to compare times over the levels both finish
            "levels": {str(l["level"]): [l["finished"], l["mean_time"], l["best_time"]] for l in ls},
        }
    args.cache_data[key] = figures
    with open(args.cache, "w") as f:
        json.dump(args.cache_data, f)
    return figures


def common_times(a, b):
    """Mean of the levels' mean times and best times over the levels both finish, for a and b."""
    la, lb = a["levels"], b["levels"]
    both = [k for k in la if la[k][0] and k in lb and lb[k][0]]
    if not both:
        return None
    n = float(len(both))
    return (sum(la[k][1] for k in both) / n, sum(la[k][2] for k in both) / n,
            sum(lb[k][1] for k in both) / n, sum(lb[k][2] for k in both) / n)


def table(title, rows, chapters):
    """One row a configuration: per chapter the finish rate, the mean of the levels' mean times and of their best
    times; last the finish rate over all the levels."""
    print("\n%s (finish %% / mean s / best s)\n" % title)
    print("| | " + " | ".join("chapter %s" % c for c in chapters) + " | all |")
    print("|---" * (len(chapters) + 2) + "|")
    for name, f in rows:
        runs = sum(f[c]["runs"] for c in chapters)
        done = sum(f[c]["finish"] * f[c]["runs"] for c in chapters) / 100.0
        cells = ["%.1f / %.2f / %.2f" % (f[c]["finish"], f[c]["mean"], f[c]["best"]) for c in chapters]
        print("| %s | %s | %.1f |" % (name, " | ".join(cells), 100.0 * done / runs))


def standard_error(a, b):
    """Of the difference between two finish rates (points), each from its own runs."""
    va = a["finish"] * (100.0 - a["finish"]) / max(1, a["runs"])
    vb = b["finish"] * (100.0 - b["finish"]) / max(1, b["runs"])
    return math.sqrt(va + vb) or 1.0


def worse(rows, chapters, margin):
    """Steps where the later configuration finishes fewer runs (by more than margin points) or is slower, as
    (change in standard errors, text): a population's runs on nearly the same truck scatter like independent
    draws, so a drop is judged against that scatter."""
    found = []
    for (pn, pf), (n, f) in zip(rows, rows[1:]):
        for c in chapters:
            drop = pf[c]["finish"] - f[c]["finish"]
            t = common_times(pf[c], f[c])
            slower = t and (t[2] > t[0] + 0.05 or t[3] > t[1] + 0.05)
            if drop > margin or slower:
                z = -drop / standard_error(pf[c], f[c])
                found.append((z, "%s -> %s, chapter %s: finish %.1f -> %.1f (%.1f SE)%s" % (
                    pn, n, c, pf[c]["finish"], f[c]["finish"], z,
                    ", times %.2f/%.2f -> %.2f/%.2f" % t if slower else "")))
    return found


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", default=os.path.join(ROOT, "build/rel/tools/levels/tern_levels"))
    ap.add_argument("--levels", default="2-70")
    ap.add_argument("--players", type=int, default=20)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--trucks", default="0-13", help="trucks measured on the first wheel set")
    ap.add_argument("--sets", default="0-13", help="wheel sets measured on the first truck")
    ap.add_argument("--resources", default="", help="a resources folder in place of the game's")
    ap.add_argument("--margin", type=float, default=0.0, help="finish-rate drop (points) not reported")
    ap.add_argument("--cache", default=os.path.join(ROOT, "build/upgrade_population.json"))
    args = ap.parse_args()
    args.cache_data = {}
    if os.path.exists(args.cache):
        with open(args.cache) as f:
            args.cache_data = json.load(f)
    trucks = [("truck %d" % t, run(args, t, 0)) for t in span(args.trucks)] if args.trucks else []
    # A set whose picture is as wide as a measured one's drives exactly as it does: its runs are the same.
    sets, by_width = [], {}
    for w in span(args.sets) if args.sets else []:
        width = wheel_width(args.resources or os.path.join(ROOT, "resources"), w)
        if width not in by_width:
            by_width[width] = run(args, 0, w)
        sets.append(("set %d (%d px)" % (w, width), by_width[width]))
    chapters = sorted((trucks or sets)[0][1].keys(), key=int)
    for title, rows in (("Trucks on the first wheel set", trucks), ("Wheel sets on the first truck", sets)):
        if not rows:
            continue
        table(title, rows, chapters)
        steps = worse(rows, chapters, args.margin)
        print("\n" + ("\n".join(text for _, text in steps) if steps else "no step finishes fewer runs or is slower"))
        print("%d of %d steps by chapter finish fewer runs, %d of them by 2 standard errors or more" % (
            sum(z < 0 for z, _ in steps), (len(rows) - 1) * len(chapters), sum(z <= -2.0 for z, _ in steps)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
