#!/usr/bin/python3
"""Level generator: authors the obstacle modules of levels 2..70.

    /usr/bin/python3 tools/levelgen/levelgen.py            # rewrites LevelTables.cpp and LevelPlans.cpp
    /usr/bin/python3 tools/levelgen/levelgen.py --check    # exits 1 when the committed file differs

The module table (tables.py) fixes, per level and terrain segment, how many
modules there are and how many points each has; this tool chooses the shapes.
It is deterministic: the same sources give the same file, byte for byte.

Geometry is worked out in unscaled level pixels (64 per metre, before the
level layer doubles everything), absolute over the whole level: x from the
level's left edge, y up from the bottom of the terrain boxes.  Points are
stored in units of 1/640 m (a tenth of such a pixel) relative to the centre
of the module's box, as the level classes hand them to addModule.

Each module gets a role from its point count:
  2 points      a plank: a kicker before a gap, else a flat or sloped piece;
  3..19 points  a road: an undulating polyline, ending in a kicker before a
                gap, and possibly returning left under itself (a slab edge);
  20+ points    an arc of a circle: a hump the truck crests (late on now and
                then curling under itself on the right, a drop off its far
                side) or a bowl it dips through; some are drawn right to left.
From level 8 on, some modules are paired into overhang drops: a road module
climbs to a crest and falls away down a steep slope (the drop), and a small
module or an arc (the rock, a slab or a dome) hangs over that slope where a
truck flying off the crest too fast meets its face; a slow truck passes
under it.  A level gets as many drops as its three-star time asks for and
its modules allow, one a segment at most, steeper chapter by chapter.  Each
chapter from the second brings a kind of its own: in chapter 2 a drop's
crest may lie at the foot of a descent (the braking starts on the way down);
from chapter 3 on about half of them are reached by a jump (fast enough to
clear the gap, slow enough to brake on the crest); from chapter 4 on a drop
with the points and the room for it is stepped: a first step down to a
ledge, and the rock over the drop proper from the ledge's edge, so the
careful driver crawls down both; from chapter 5 on a jump may follow a
drop's pull-away; from chapter 6 on a drop may have two steps (at the
chapter's start two half-height steps on narrower ledges, as wide as one
full step and no higher than a plain drop); and from chapter 7 on a plain
drop may end in a pit, jumped with the speed the slope gives once the truck
is past the rock.
The road starts level with the start plateau and hands the truck to the end
plateau just above it.  Gaps are sized from the takeoff slope so that even a
slow truck clears them; difficulty (gaps, their width, slopes, curls) grows
with the level number.

Each level has many valid layouts (attempts); pick_layouts.py drives them
and keeps, in layouts.txt, one on which the scripted driver (full throttle
with its air control, slowing down over each drop) takes three stars on five
pick-up draws and with its inputs moved by 3 frames, with its time near the
level's aimed share of the three-star time, while after level 5 full
throttle alone does not take them.
"""

import functools
import math
import os
import random
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tables import LEVEL1_MODULES, MODULE_TABLE, TERRAIN_A, TERRAIN_B  # noqa: E402

UNITS_PER_PX = 10          # 1/640 m units per unscaled pixel
PX_PER_M = 32.0            # unscaled pixels per metre of the physics world
GRAVITY = 10.0             # m/s^2

# Rules of the data model (units of 1/640 m, and unscaled pixels).
X_MIN_U, X_MAX_U = -9981, 9984
Y_MIN_U, Y_MAX_U = -7244, 9935
Y_MIN_PX, Y_MAX_PX = 275.6, 1993.5
FIRST_X_RANGE = (594.2, 1423.9)
LAST_X_RANGE = (8634.4, 9371.5)

# Totals the whole set must reach.
TOTAL_LEFTWARD_ARCS = 2501
TOTAL_LEFTWARD = 2883
ARC_POINTS = 20

# Design band for the road (unscaled pixels).
ROAD_LOW, ROAD_HIGH = 430.0, 1120.0
LOWEST_POINT = 320.0       # nothing below: a wheel under 250 ends the run

LEVELS_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'game', 'levels')
OUT_PATH = os.path.join(LEVELS_DIR, 'LevelTables.cpp')
PLANS_DIR = os.path.join(LEVELS_DIR, 'plans')
PLANS_OUT_PATH = os.path.join(LEVELS_DIR, 'LevelPlans.cpp')
# The layout attempt kept for each level (pick_layouts.py chooses them by
# driving the candidates); a level not listed takes its first valid attempt.
CHOSEN_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'layouts.txt')


def box_height(level):
    return 1600 if level <= 40 else 2000


def difficulty(level):
    return (level - 2) / 68.0


def design_speed(d):
    """m/s at which a hump is expected to be crested: near the first truck's
    top speed on the flat (about 14 m/s)."""
    return 12.0 + 2.0 * d


# Every gap is sized so that a truck as slow as this still clears it; a
# faster one lands further on, on a landing that falls away.
SLOWEST_JUMP = 8.5          # m/s
PLATEAU_Y = 798.0           # height of both plateaus, unscaled pixels


# ---------------------------------------------------------------------------
# Module plans: role, direction and leftward-edge counts, balanced globally.

class Plan:
    def __init__(self, level, segment, index, count, offset_y):
        self.level = level
        self.segment = segment
        self.index = index            # calling order within the level
        self.count = count
        self.offset_y = offset_y
        self.role = None              # 'plank', 'road', 'hump', 'bowl'
        self.reverse = False          # points drawn right to left
        self.curl = 0                 # hump: edges past the rightmost point
        self.curl_max = 0
        self.returns = 0              # road: edges returning left underneath
        self.start_angle = 0.0        # hump: degrees of its left end
        self.points = None
        self.rock = None              # drop: the rock hung over its slope
        self.jump_in = False          # drop: reached by a jump
        self.stepped = 0              # drop: ledges part way down
        self.gentle = False           # drop: its steps half height on narrower ledges
        self.jump_out = False         # drop: a jump at the end of its pull-away
        self.downhill = False         # drop: its crest at the foot of a descent, unless reached by a jump
        self.descends = False         # drop: lies at the foot of a descent in the layout at hand
        self.pit = False              # drop: a gap at its foot, jumped with the speed the slope gives

    @property
    def edges(self):
        return self.count - 1

    def leftward(self):
        if self.role == 'hump':
            return self.edges - self.curl if self.reverse else self.curl
        if self.role == 'bowl' or (self.role == 'rock' and self.count >= ARC_POINTS):
            return self.edges if self.reverse else 0
        if self.role == 'road':
            return self.returns
        return 0


def make_plans():
    plans = {}
    rng = random.Random(7001)
    for level in range(2, 71):
        d = difficulty(level)
        level_plans = []
        index = 0
        for s, mods in enumerate(MODULE_TABLE[level - 1]):
            for count, offset_y in mods:
                p = Plan(level, s + 1, index, count, offset_y)
                index += 1
                if count == 2:
                    p.role = 'plank'
                elif count < ARC_POINTS:
                    p.role = 'road'
                    p.returns = 0
                else:
                    p.role = 'bowl' if rng.random() < 0.32 else 'hump'
                    p.reverse = rng.random() < 0.3
                    if p.role == 'hump':
                        p.start_angle = 90.0 + rng.uniform(8.0, 14.0 + 12.0 * d)
                        # Curl at most 120 degrees past the rightmost point.
                        c = 120.0
                        p.curl_max = int(c * p.edges / (p.start_angle + c))
                        # Late on, now and then a hump curls right round
                        # under itself (one a level): a drop off its far side.
                        # Not over the last segment: the road would have to
                        # climb back from the drop to the end plateau.
                        if level > 40 and rng.random() < 0.12 and p.segment < 5 and \
                                not any(q.curl for q in level_plans):
                            p.curl = rng.randint(1, max(1, int(p.curl_max * 0.6)))
                level_plans.append(p)
        choose_overhangs(level, level_plans)
        # The truck gets onto the first module from the start plateau and off
        # the last one onto the end plateau: both are drawn left to right,
        # and the last one does not curl under.
        for p in (level_plans[0], level_plans[-1]):
            p.reverse = False
        # A curled hump hands its spare room to the next module of its
        # segment, so the last one of a segment does not curl.
        for p, nxt in zip(level_plans, level_plans[1:] + [None]):
            if nxt is None or nxt.segment != p.segment:
                p.curl = p.curl_max = 0
        plans[level] = level_plans
    balance_arcs(plans, rng)
    balance_roads(plans, rng)
    # The balancing draws from one random stream in level order, so the
    # levels before the first drop that were paired give their drops up only
    # now: the later levels' modules stay as their layouts were picked.
    for level in range(PAIRED_FROM, FIRST_DROP_LEVEL):
        for p in plans[level]:
            if p.role == 'drop':
                unpair(p)
                p.rock = None
    for level, level_plans in plans.items():
        fit_overhangs(level, level_plans)
    return plans


def fit_overhangs(level, level_plans, attempts=300):
    """Gives up as few drops as it takes for the level to have a layout:
    first any one of them, then the one in the most crowded segment."""
    def fits(tries=attempts, share=30):
        """Enough valid attempts for the picker to choose among."""
        good = 0
        for attempt in range(tries):
            try:
                layout_level(level, level_plans, attempt)
                good += 1
                if good * share >= tries:
                    return True
            except LayoutError:
                pass
        return False

    def demote(road, undo=False):
        if undo:
            road.role, road.rock.role = 'drop', 'rock'
        else:
            unpair(road)

    def move(road, to):
        """The drop moved to another road module of its segment."""
        to.role, road.role = 'drop', 'road'
        to.rock, road.rock = road.rock, None
        to.stepped, road.stepped = max(0, min(road.stepped, (to.count - 4) // 2)), 0
        to.gentle, road.gentle = road.gentle, False
        if to.gentle and to.stepped < 2:
            to.stepped, to.gentle = 0, False
        to.downhill, road.downhill = road.downhill and to.count >= 4, False
        to.pit, road.pit = road.pit and to.count >= 6, False
        # Its slab edges go to the road it leaves, keeping the totals.
        to.returns, road.returns = road.returns, to.returns
        return to

    drops = [p for p in level_plans if p.role == 'drop']
    # A drop that has no layout even alone moves to another road of its
    # segment (one after a module that can climb to its crest, say), and
    # goes when none has one.
    n = len(level_plans)

    def settle(k, road, fitting):
        others = [d for d in drops if d is not None and d is not road]
        for d in others:
            demote(d)
        spares = iter([p for p in level_plans if p.segment == road.segment and p.role == 'road'
                       and p.count >= 3 and p.returns <= min(3, road.count - 3) and p.index not in (0, n - 1)])
        first, returns = road, [p.returns for p in level_plans]
        alone = fitting()
        if not alone and (road.downhill or road.pit):
            road.downhill = road.pit = False
            alone = fitting()
        while not alone and road.stepped:
            fewer_steps(road)
            alone = fitting()
        while not alone and (spare := next(spares, None)) is not None:
            road = move(road, spare)
            alone = fitting()
        for d in others:
            demote(d, undo=True)
        if alone:
            drops[k] = road
        else:
            road = move(road, first) if road is not first else road
            for p, r in zip(level_plans, returns):
                p.returns = r
            demote(road)
            drops[k] = None
        return road

    gone = []
    for k, road in enumerate(drops):
        road = settle(k, road, lambda: fits(100))
        if drops[k] is None:
            gone.append((road, road.rock))
            road.rock = None
    if gone and not any(drops):
        # A level that wants drops keeps one that few of its layouts have
        # room for, rather than none.
        for road, rock in gone:
            road.role, road.rock, rock.role = 'drop', rock, 'rock'
            drops = [road]
            last = settle(0, road, lambda: fits(300, 100))
            if drops[0] is not None:
                return
            last.rock = None
    drops = [d for d in drops if d is not None]
    # Descents, steps and pits go before drops do.
    for road in drops:
        if road.downhill and not fits():
            road.downhill = False
    for road in drops:
        while road.stepped and not fits():
            fewer_steps(road)
    for road in drops:
        if road.pit and not fits():
            road.pit = False
    while drops and not fits():
        for road in drops:
            demote(road)
            if fits():
                drops.remove(road)
                road.rock = None
                return
            demote(road, undo=True)
        crowded = max(drops, key=lambda d: sum(1 for p in level_plans if p.segment == d.segment))
        drops.remove(crowded)
        demote(crowded)
        crowded.rock = None


# ---------------------------------------------------------------------------
# Overhang drops: the time a careful driver spends.
#
# A drop is a road module that climbs to a crest, runs on flat for a moment
# and falls away down a steep slope; a rock (a small module hung in the air)
# juts down over the slope a little way past the crest.  A truck taken over
# the crest slowly follows the slope down and passes under the rock; a fast
# one flies off the crest straight into the rock's face and is wrecked.  So
# each drop costs whoever drives well the braking before it and the slow
# roll down it; the star times ask for that.

@functools.lru_cache(maxsize=1)
def star_table():
    """The game's star times, (one, two, three stars) in seconds a level, read
    once from its source."""
    path = os.path.join(LEVELS_DIR, '..', 'gameplay', 'GameManager.cpp')
    text = open(path).read()
    body = text[text.index('kStarTimes[kLevels][3] = {'):]
    body = body[body.index('{') + 1:body.index('};')]
    return [tuple(int(v) for v in m) for m in re.findall(r'\{(\d+), (\d+), (\d+)\}', body)]


def star_seconds(level, stars=3):
    """The star time of a level from the game's table, in seconds."""
    return star_table()[level - 1][stars - 1]


BASE_SECONDS = 19.5         # a level at full throttle with the air control
FIRST_DROP_LEVEL = 8        # the last levels of chapter 1 bring them in
PAIRED_FROM = 7             # drops are paired from here on (see make_plans)


def target_share(level):
    """The driver's time as a share of the three-star time that a level aims
    at: the margin narrows chapter by chapter."""
    chapter = (level - 1) // 10
    return 0.70 + 0.035 * chapter


def seconds_wanted(level):
    """What a level's drops should add to a careful run."""
    if level < FIRST_DROP_LEVEL:
        return 0.0
    return drop_seconds(level)


def drop_seconds(level):
    """What drops would add to a careful run of the level."""
    return max(2.0, target_share(level) * star_seconds(level) - BASE_SECONDS)


def choose_overhangs(level, level_plans):
    """Pairs a road module (the drop) with a small module or an arc of its
    segment (the rock): one pair a segment at most (a drop takes most of
    one), as many as the level's star time asks for and its modules allow."""
    if level < PAIRED_FROM:
        return
    need = drop_seconds(level)
    want = min(5, max(1, int(math.ceil(need / 6.0))))
    n = len(level_plans)
    pairs = []
    for s in (2, 3, 1, 4, 5):
        free = [p for p in level_plans if p.segment == s and p.count < ARC_POINTS
                and p.index not in (0, n - 1)]
        roads = sorted((p for p in free if p.count >= 3), key=lambda p: -p.count)
        if not roads:
            continue
        road = roads[0]
        # A small module for the rock, else an arc (hung as a dome): the first
        # that leaves the segment room for the drop beside its other modules.
        arcs = [p for p in level_plans if p.segment == s and p.count >= ARC_POINTS and p.index not in (0, n - 1)
                and p.role in ('hump', 'bowl') and not p.curl]
        def room(stepped):
            road.stepped = stepped
            others = [p for p in level_plans if p.segment == s and p is not road and p is not rock]
            narrowest = sum(90.0 if p.count == 2 else 130.0 if p.count < ARC_POINTS else 240.0 for p in others)
            return drop_width(level, road) * 1.05 + narrowest + 40.0 * len(others) <= 1960.0

        for rock in sorted((p for p in free if p is not road), key=lambda p: p.count) + arcs:
            if room(False):
                break
        else:
            continue
        # From chapter 4 on a drop with the points for it is stepped, where
        # its segment has the room, and from chapter 6 on it may have two
        # steps (two points a step).
        most = (2 if level > STAIRS_FROM else 1) if level > STEPS_FROM else 0
        road.stepped = next((k for k in range(most, 0, -1) if road.count >= 4 + 2 * k and room(k)), 0)
        # The chapter's first levels bring the two steps in gently: half as
        # high, on ledges half as wide, in the room of one full step and the
        # height of a plain drop.  Whether a segment has that room its
        # layouts tell (fit_overhangs).
        if level in GENTLE_STAIRS and road.stepped < 2 and road.count >= 8:
            road.stepped, road.gentle = 2, True
        # In chapter 2 a drop's crest lies at the foot of a descent where the
        # road gets high enough before it: the truck gathers speed on the way
        # down, so the braking starts on the slope.
        road.downhill = level in DESCENT_LEVELS and not road.stepped and road.count >= 4
        # From chapter 7 on a plain drop ends in a pit: past the rock the
        # truck has to let the slope take it up to speed for the jump.
        road.pit = level > PITS_FROM and not road.stepped and road.count >= 6 and road.index < len(level_plans) - 2
        rock.was = rock.role
        road.role, rock.role = 'drop', 'rock'
        road.rock = rock
        pairs.append(road)
    for road in pairs[want:]:
        unpair(road)
        road.rock = None


def fewer_steps(road):
    """One step less; gentle steps go all at once, the drop plain as it was."""
    if road.gentle:
        road.stepped, road.gentle = 0, False
    else:
        road.stepped -= 1


def unpair(road):
    """A drop given up: its road module (every drop is one of three points or
    more) a road again, its rock what it was before (still named by the road,
    so that the pair can be made again)."""
    road.role, road.rock.role = 'road', road.rock.was


def balance_arcs(plans, rng):
    """Brings the arcs' leftward edges to their total: whole arcs turned to
    run right to left (or back), then the last few edges as a curl."""
    arcs = [p for ps in plans.values() for p in ps if p.count >= ARC_POINTS]
    ends = set(id(ps[0]) for ps in plans.values()) | set(id(ps[-1]) for ps in plans.values())
    free = [p for p in arcs if id(p) not in ends]
    total = sum(p.leftward() for p in arcs)
    while True:
        diff = TOTAL_LEFTWARD_ARCS - total
        if diff > 0:
            cands = [p for p in free if not p.reverse and p.curl == 0 and p.edges <= diff]
        else:
            cands = [p for p in free if p.reverse and p.curl == 0 and p.edges <= -diff]
        if not cands or diff == 0:
            break
        p = rng.choice(cands)
        before = p.leftward()
        p.reverse = not p.reverse
        total += p.leftward() - before
    # Fewer than an arc's edges left: a forward hump of a late level curls.
    curled = set(p.level for p in arcs if p.curl)
    humps = [p for p in free if p.role == 'hump' and not p.reverse and p.level > 30 and p.curl_max > 0
             and p.segment < 5 and p.level not in curled]
    while total != TOTAL_LEFTWARD_ARCS:
        up = total < TOTAL_LEFTWARD_ARCS
        cands = [p for p in humps if (p.curl < p.curl_max if up else p.curl > 0)]
        p = rng.choice(cands)
        p.curl += 1 if up else -1
        total += 1 if up else -1


def balance_roads(plans, rng):
    small = [p for ps in plans.values() for p in ps if p.count < ARC_POINTS]
    target = TOTAL_LEFTWARD - TOTAL_LEFTWARD_ARCS
    roads = [p for p in small if p.role == 'road']  # not drops or rocks
    # Slabs show more often later on.
    for p in roads:
        if rng.random() < 0.25 + 0.3 * difficulty(p.level):
            p.returns = rng.randint(1, min(3, p.count - 3)) if p.count > 3 else 1
    total = sum(p.leftward() for p in small)

    def room(p):
        return min(3, p.count - 3) if p.count > 3 else 1
    while total != target:
        up = total < target
        cands = [p for p in roads if (p.returns < room(p) if up else p.returns > 0)]
        p = rng.choice(cands)
        p.returns += 1 if up else -1
        total += 1 if up else -1


# ---------------------------------------------------------------------------
# Geometry helpers (unscaled pixels, degrees).

def ballistic_drop(v, slope_deg, dx_px):
    """Height gained (px, negative when falling) after dx_px of flight."""
    a = math.radians(slope_deg)
    dx = dx_px / PX_PER_M
    vx = v * math.cos(a)
    t = dx / vx
    dy = v * math.sin(a) * t - 0.5 * GRAVITY * t * t
    return dy * PX_PER_M


def hump_points(p, xl, xr, y_in, end_angle, floor_y):
    """A circle arc over the top from xl (at y_in) to at most xr, small
    enough that a curl under it stays above floor_y; the circle and end."""
    n = p.count
    a0 = p.start_angle
    if p.curl > 0:
        step = a0 / (n - 1 - p.curl)
        a1 = -p.curl * step
    else:
        a1 = end_angle
        step = (a0 - a1) / (n - 1)
    right = 1.0 if a1 <= 0.0 else math.cos(math.radians(a1))
    r = (xr - xl) / (right - math.cos(math.radians(a0)))
    lowest = -1.0 if a1 <= -90.0 else min(math.sin(math.radians(a1)), math.sin(math.radians(a0)))
    depth = math.sin(math.radians(a0)) - lowest
    if depth > 0 and r * depth > y_in - floor_y:
        r = max(y_in - floor_y, 1.0) / depth
    cx = xl - r * math.cos(math.radians(a0))
    cy = y_in - r * math.sin(math.radians(a0))
    pts = []
    for i in range(n):
        a = math.radians(a0 - step * i)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts, (cx, cy, r, a1)


def bowl_points(p, xl, xr, y_in, phi_in, phi_out):
    n = p.count
    a0 = 270.0 - phi_in
    a1 = 270.0 + phi_out
    r = (xr - xl) / (math.sin(math.radians(phi_in)) + math.sin(math.radians(phi_out)))
    cx = xl + r * math.sin(math.radians(phi_in))
    cy = y_in + r * math.cos(math.radians(phi_in))
    pts = []
    for i in range(n):
        a = math.radians(a0 + (a1 - a0) * i / (n - 1))
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts, cy - r


# ---------------------------------------------------------------------------
# Laying out one level.

class LayoutError(Exception):
    pass


def drop_shape(level):
    """(slope angle in degrees, where the rock hangs past the crest, its
    underside's width) of a level's drops: steeper from chapter to chapter."""
    chapter = (level - 1) // 10
    angle = 33.0 + 1.7 * chapter
    t = math.tan(math.radians(angle))
    reach = min(max(290.0 / t, 300.0), 420.0)
    return angle, reach, 90.0


CREST_FLAT = 320.0          # the flat before a drop's slope: room to brake
DROP_FLOOR = 470.0          # the lowest a drop's slope may end
CLIMB_ANGLE = 28.0          # a drop's climb to its crest
APPROACH_SPEED = 7.0        # m/s over the module before a drop and its climb
JUMP_SPEED = 10.0           # m/s into a jump that lands before a drop's crest


STEPS_FROM = 30             # levels after it have stepped drops
STAIRS_FROM = 50            # levels after it have drops of two steps
RUN_UP_FROM = 40            # levels after it have jumps out of a drop's pull-away
RUN_UP_WIDTH = 420.0        # the least pull-away that leads to such a jump
DESCENT_LEVELS = range(11, 21)   # chapter 2's drops lie at the foot of a descent
DESCENT = 110.0             # how far the road falls to such a drop's crest
PITS_FROM = 60              # levels after it have drops that end in a pit
PIT_KICKER = 50.0           # the lip before such a pit
PIT_JUMP = 5.5              # m/s: the slowest truck that clears one
STEP_LEDGE = 240.0          # the ledge of a stepped drop
GENTLE_STAIRS = range(51, 55)   # two steps, each half as high, on GENTLE_LEDGE
GENTLE_LEDGE = 120.0        # still longer than the truck's wheelbase (80)


def drop_step(level, p):
    """(height, width) of a stepped drop's steps down to its ledges
    (nothing for a plain drop): higher chapter by chapter, gentle at first."""
    if p is None or not p.stepped:
        return 0.0, 0.0
    angle, _, _ = drop_shape(level)
    h = 90.0 + 15.0 * ((level - 1) // 10 - 3)
    ledge = STEP_LEDGE
    if p.gentle:
        h, ledge = h / 2.0, GENTLE_LEDGE
    return h * p.stepped, (h / math.tan(math.radians(angle)) + ledge) * p.stepped


def drop_height(level, p):
    """How far a drop's road falls from its crest."""
    angle, reach, under = drop_shape(level)
    # Gentle steps come out of the drop's own height: no higher than a plain one.
    steps = 0.0 if p is not None and p.gentle else drop_step(level, p)[0]
    return (reach + under + 80.0) * math.tan(math.radians(angle)) + steps


def drop_width(level, p=None):
    angle, reach, under = drop_shape(level)
    # The crest flat, the step, the slope, a flat out and room for a climb.
    return CREST_FLAT + drop_step(level, p)[1] + reach + under + 80.0 + 60.0 + 200.0


def layout_level(level, all_plans, attempt):
    rng = random.Random(level * 1000 + attempt)
    d = difficulty(level)
    plans = [p for p in all_plans if p.role != 'rock']
    n = len(plans)
    max_slope = 16.0 + 16.0 * d                    # road edges, degrees
    kick_lo, kick_hi = 7.0 + 6.0 * d, 12.0 + 10.0 * d

    # Gaps: after curled humps always, otherwise by chance; never after the last.
    gap_after = []
    for p in plans:
        p.jump_out = p.descends = False
    for i, p in enumerate(plans):
        # From chapter 3 on, now and then a jump into a drop: the truck has
        # to take the jump fast enough to clear the gap and land slowly
        # enough to brake before the crest.  (From chapter 5 on, a jump out
        # of the pull-away after a drop: see below.)
        if i + 1 < n and plans[i + 1].role == 'drop':
            plans[i + 1].jump_in = level > 20 and p.role != 'drop' and rng.random() < 0.5
            gap_after.append(plans[i + 1].jump_in)
        elif p.role == 'drop' and p.pit and plans[i + 1].role != 'drop':
            gap_after.append(True)
        elif i == n - 1 or p.role == 'drop' or (i > 0 and plans[i - 1].role == 'drop'):
            gap_after.append(False)
        elif p.role == 'hump' and p.curl > 0:
            gap_after.append(True)
        else:
            gap_after.append(rng.random() < 0.25 + 0.3 * d)

    # Widths, segment by segment.
    widths = []
    for p in plans:
        if p.role == 'drop':
            w = drop_width(level, p) * rng.uniform(1.0, 1.3)
        elif p.role == 'plank':
            w = rng.uniform(90, 200)
        elif p.role == 'road':
            w = (p.count - p.returns) * rng.uniform(38, 58)
            w = min(max(w, 130.0), 900.0)
        elif p.role == 'hump' and p.curl > 0:
            w = min(max(p.count * rng.uniform(7, 10), 170.0), 320.0)
        elif p.role == 'hump':
            w = min(max(p.count * rng.uniform(14, 22), 240.0), 900.0)
        else:
            w = min(max(p.count * rng.uniform(12, 19), 220.0), 800.0)
        widths.append(w)
    # From chapter 5 on, a jump out of the pull-away after a drop where the
    # road gives a run-up: the truck has to get back up to speed from its
    # crawl before the gap.
    for i, p in enumerate(plans[1:-1], 1):
        if plans[i - 1].role == 'drop' and not gap_after[i - 1] and 'drop' not in (p.role, plans[i + 1].role) and \
                level > RUN_UP_FROM and \
                widths[i] >= RUN_UP_WIDTH and (p.role in ('hump', 'bowl') or p.count - p.returns >= 4):
            plans[i - 1].jump_out = gap_after[i] = True
    gaps = [(rng.uniform(40, 90) if plans[i].role == 'hump' else rng.uniform(60, 100) if plans[i].role == 'drop'
             else rng.uniform(60 + 60 * d, 130 + 150 * d)) if g else 0.0 for i, g in enumerate(gap_after)]

    start_x = rng.uniform(600.0, 640.0)
    end_x = rng.uniform(9300.0, 9365.0)
    seg_lo = [2000.0 * s + 2.0 for s in range(5)]
    seg_hi = [2000.0 * (s + 1) - 2.0 for s in range(5)]
    seg_lo[0] = start_x
    seg_hi[4] = end_x
    for i, p in enumerate(plans[:-1]):
        nxt = plans[i + 1]
        if nxt.segment != p.segment and gap_after[i]:
            seg_hi[p.segment - 1] -= gaps[i] * 0.5
            seg_lo[nxt.segment - 1] += gaps[i] * 0.5

    xs = [None] * n
    for s in range(1, 6):
        idx = [i for i, p in enumerate(plans) if p.segment == s]
        inner_gaps = sum(gaps[i] for i in idx[:-1])
        avail = seg_hi[s - 1] - seg_lo[s - 1]
        # A drop keeps the width it needs; the others share what is left.
        fixed = sum(widths[i] for i in idx if plans[i].role == 'drop')
        wsum = sum(widths[i] for i in idx if plans[i].role != 'drop')
        if not wsum:
            # Drops alone in their segment stretch to fill it.
            for i in idx:
                widths[i] *= (avail - sum(gaps[j] for j in idx[:-1])) / fixed
            fixed = sum(widths[i] for i in idx)
        if fixed > avail - 60.0 * (len(idx) - 1):
            raise LayoutError('no room for a drop')
        if inner_gaps > 0.45 * (avail - fixed):
            f = 0.45 * (avail - fixed) / inner_gaps
            for i in idx[:-1]:
                gaps[i] *= f
            inner_gaps *= f
        scale = (avail - inner_gaps - fixed) / wsum if wsum else 1.0
        if fixed and scale * wsum < 0.0:
            raise LayoutError('no room for a drop')
        x = seg_lo[s - 1]
        for j, i in enumerate(idx):
            w = widths[i] * (1.0 if plans[i].role == 'drop' else scale)
            xs[i] = (x, x + w)
            x += w + (gaps[i] if j < len(idx) - 1 else 0.0)

    # Heights: a slow target curve for the road, then module by module.
    waypoints = [(start_x, PLATEAU_Y)]
    for k in range(1, 6):
        waypoints.append((start_x + (end_x - start_x) * k / 6.0,
                          rng.uniform(700.0, 950.0 + 150.0 * d)))
    waypoints.append((end_x, PLATEAU_Y + 12.0))

    def target(x):
        for (x0, y0), (x1, y1) in zip(waypoints, waypoints[1:]):
            if x <= x1:
                t = (x - x0) / (x1 - x0)
                return y0 + (y1 - y0) * t
        return waypoints[-1][1]

    # The road starts level with the start plateau.
    y_in = PLATEAU_Y - rng.uniform(0.0, 6.0)
    takeoff = None                 # (x, y, slope) of the previous module's launch
    for i, p in enumerate(plans):
        xl, xr = xs[i]
        if xr - xl < 40.0:
            raise LayoutError('module too narrow')
        if takeoff is not None:
            tx, ty, ts = takeoff
            # Out of a pit the truck comes only as fast as the slope made it.
            dy = ballistic_drop(PIT_JUMP if plans[i - 1].role == 'drop' else SLOWEST_JUMP, ts, xl - tx)
            y_in = ty + min(dy, 0.0) - rng.uniform(10.0, 25.0)
        kick = rng.uniform(kick_lo, kick_hi) if gap_after[i] else None
        last = i == n - 1
        # The last module hands the truck to the end plateau just above it.
        want = target(xr) if not last else PLATEAU_Y + rng.uniform(8.0, 20.0)
        if gap_after[i]:
            want += 40.0          # room for the drop of the coming gap
        if i + 1 < n and plans[i + 1].role == 'drop':
            lowest_crest = DROP_FLOOR + drop_height(level, plans[i + 1])
            want = max(want, lowest_crest)
            if plans[i + 1].downhill and not plans[i + 1].jump_in:
                want = lowest_crest + DESCENT
        if y_in < ROAD_LOW:
            want = max(want, y_in + 200.0)
        if p.role == 'drop':
            pts, takeoff, y_out = shape_drop(level, p, xl, xr, y_in, to_plateau=(i + 2 == n), kick=kick,
                                             ends_segment=(i + 1 < n and plans[i + 1].segment != p.segment))
            # The approach starts on the module before, never before it.
            p.approach_from = max(p.approach_from, xs[i - 1][0] + 20.0 if i > 0 else xl)
        else:
            pts, takeoff, y_out = shape_module(p, xl, xr, y_in, want, kick, max_slope, d, rng)
        # A hump kept small to stay clear of the valley leaves its room to the
        # next module of its segment.
        used = max(x for x, _ in pts)
        if used < xr - 1.0 and i + 1 < n:
            if plans[i + 1].segment == p.segment:
                xs[i + 1] = (xs[i + 1][0] - (xr - used), xs[i + 1][1])
            elif 'drop' in (p.role, plans[i + 1].role) or (i > 0 and plans[i - 1].role == 'drop') or \
                    xr - used > 150.0:
                # Not in the slow pull-away from a drop, nor into one, and
                # no wider than the gaps a slow truck clears.
                raise LayoutError('hump leaves a hole at a segment end')
            elif not gap_after[i]:
                # The next segment's first module cannot move left: the hole
                # becomes a gap taken off the hump's far end.
                (x0, y0), (x1, y1) = sorted(pts)[-2:]
                takeoff = (x1, y1, math.degrees(math.atan2(y1 - y0, x1 - x0)))
                gap_after[i] = True
        if last and not (PLATEAU_Y + 2.0 <= y_out <= PLATEAU_Y + 40.0):
            raise LayoutError('last module ends off the plateau: %.1f' % y_out)
        if not gap_after[i]:
            takeoff = None
            y_in = y_out
        p.points = pts
    for p in plans:
        if p.role == 'drop':
            hang_rock(level, p)
    check_level(level, all_plans)


def subdivide(pts, count):
    """Points added in the middle of the longest edges until there are count."""
    pts = list(pts)
    while len(pts) < count:
        j = max(range(1, len(pts)), key=lambda k: math.dist(pts[k - 1], pts[k]))
        (x0, y0), (x1, y1) = pts[j - 1], pts[j]
        pts.insert(j, ((x0 + x1) / 2.0, (y0 + y1) / 2.0))
    return pts


def top_of_box(level):
    return box_height(level) / 2.0 + Y_MAX_U / UNITS_PER_PX - 2.0


def shape_drop(level, p, xl, xr, y_in, to_plateau=False, ends_segment=False, kick=None):
    """A climb to a crest, a short flat, a steep slope down and a flat out
    (just above the end plateau when only the last module follows)."""
    angle, reach, under = drop_shape(level)
    t = math.tan(math.radians(angle))
    step_h, step_w = drop_step(level, p)
    # The step (if any) counts as part of the slope from here on.
    slope_w = reach + under + 80.0 + step_w
    height = drop_height(level, p)
    lowest_crest = DROP_FLOOR + height
    crest = max(y_in, lowest_crest)
    # Where the road before it got high enough.
    p.descends = p.downhill and not p.jump_in and not to_plateau and y_in >= lowest_crest + 0.5 * DESCENT
    if p.descends:
        # Down to the crest, not up: the "climb" below runs downhill.
        crest = max(lowest_crest, y_in - DESCENT)
    if p.count < 4 and crest - 60.0 <= y_in:
        # Three points have none for a climb: the road before ends at the
        # crest, or near enough that the slope may end a little lower.
        crest = y_in
    if to_plateau:
        crest = PLATEAU_Y + 24.0 + height
    if crest + 100.0 > top_of_box(level) - 40.0:
        raise LayoutError('drop too high')
    # A climb of CLIMB_ANGLE where the module's room allows; in a tight spot
    # it steepens (to 36 degrees) and the flat shortens (to 200 pixels, still
    # room to brake from the approach speed).
    room = xr - xl - CREST_FLAT - slope_w - 40.0
    climb_w = abs(crest - y_in) / math.tan(math.radians(CLIMB_ANGLE))
    if climb_w > room:
        climb_w = max(room, abs(crest - y_in) / math.tan(math.radians(36.0)))
    flat = max(200.0, min(CREST_FLAT, xr - xl - climb_w - slope_w - 40.0))
    # A slow truck would catch its belly on a sharp crest: the climb ends in
    # a flat on which it brakes, so a three-point drop cannot climb.
    if climb_w > 0.0 and p.count < 4:
        raise LayoutError('no points for a climb')
    xk = xl + climb_w + flat
    if p.count == 3 and climb_w <= 0.0 and ends_segment:
        # Nothing after it in the segment takes up the room: a long flat,
        # then the slope down to the module's end.
        xk = max(xk, xr - slope_w)
        flat = xk - xl
    foot = xk + slope_w
    if foot + (0.0 if ends_segment and p.count == 3 else 40.0) > xr:
        raise LayoutError('drop too narrow')
    pts = [(xl, y_in)]
    if climb_w > 0.0 and flat > 0.0:
        pts.append((xl + climb_w, crest))
    pts += [(xk, crest)]
    for j in range(p.stepped):
        # Down a step to a ledge (or two), and the drop proper from the
        # last ledge's edge.
        one_h, one_w = step_h / p.stepped, step_w / p.stepped
        y = crest - (j + 1) * one_h
        pts += [(xk + j * one_w + one_h / t, y), (xk + (j + 1) * one_w, y)]
    ledge = xk + step_w
    main_w, main_h = slope_w - step_w, height - step_h
    if kick is not None:
        # Into a pit: the slope's foot runs out to a lip at the module's end.
        kicker = min(PIT_KICKER, xr - foot)
        flat_out = xr - kicker > foot + 5.0
        if p.count < len(pts) + 2 + flat_out:
            raise LayoutError('no points for a pit')
        pts.append((foot, crest - height))
        if flat_out:
            pts.append((xr - kicker, crest - height))
        pts.append((xr, crest - height + kicker * math.tan(math.radians(kick))))
    elif p.gentle:
        # Gentle steps leave the slope short: it reaches the flat under the
        # rock, eased in from the rock's face on where there are the points
        # (the clearance there as over a full slope).
        w = main_h / t
        if p.count >= len(pts) + 2 and w > reach:
            pts += [(ledge + reach, crest - step_h - reach * t), (ledge + 2.0 * w - reach, crest - height)]
        else:
            pts.append((ledge + w, crest - height))
    elif p.count >= (len(pts) + 3 if step_h else 6) and foot + 0.25 * main_w + 40.0 <= xr:
        # The foot eased into the flat where there is room: a slow truck's
        # nose stays clear.
        pts += [(ledge + main_w * 0.85, crest - step_h - main_h * 0.85), (foot + 0.25 * main_w, crest - height)]
    else:
        pts.append((foot, crest - height))
    if p.count > len(pts) and pts[-1][0] < xr - 1.0:
        pts.append((xr, crest - height))
    if len(pts) > p.count:
        raise LayoutError('no points for a drop')
    p.crest = (ledge, crest - step_h)       # where the rock hangs from
    # Where the driver slows down: to a steady pace over the module before
    # and up the climb (a truck flying off it could not brake), to a crawl
    # on the flat before the slope.
    p.approach_from = xl - 500.0
    p.brake_from = xk - min(flat, CREST_FLAT) + 10.0
    takeoff = (xr, pts[-1][1], kick) if kick is not None else None
    return subdivide(pts, p.count), takeoff, pts[-1][1]


def hang_rock(level, p):
    """The rock over a drop's slope: its face where a fast truck flying off
    the crest meets it, its underside clear of a slow one on the slope."""
    angle, reach, under = drop_shape(level)
    t = math.tan(math.radians(angle))
    xk, crest = p.crest
    xt = xk + reach
    bottom = crest - (reach * t - 130.0)
    top = min(crest + 100.0, top_of_box(level) - 2.0)
    rock = p.rock
    if rock.count >= ARC_POINTS:
        # A dome: a half circle over the top from its left foot, upright
        # where the face would be (4 degrees short at either end, so that
        # no two neighbouring points share an x on the grid).
        r = top - bottom
        cx, cy = xt + r, bottom
        pts = []
        for j in range(rock.count):
            a = math.radians(176.0 - 172.0 * j / (rock.count - 1))
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        rock.points = pts[::-1] if rock.reverse else pts
        return
    pts = [(xt, top), (xt, bottom)]
    if rock.count >= 3:
        pts.append((xt + under, bottom + 8.0))
    if rock.count >= 4:
        pts.append((xt + under, top))
    rock.points = subdivide(pts, rock.count)


# The picker tries each layout with the driver aiming at more and at less
# time than the star time asks for, by attempt: as asked, shorter, longer,
# much shorter (a level whose slow stretches take longer than reckoned).
AIM_GAINS = (1.0, 0.75, 1.3, 0.5)


def level_zones(level, plans, attempt=0):
    """Where the driver holds a slow speed: from well before each drop's
    crest to past its rock; full throttle elsewhere.  Layer pixels.  The
    speed is the one that adds what the level's star time asks for."""
    drops = sorted((q for q in plans if q.role == 'drop'), key=lambda q: q.crest[0])
    zones = [(0.0, 0.0)]
    if not drops:
        return zones
    spans = [(p.brake_from, max(x for x, _ in p.rock.points) + 40.0) for p in drops]
    # A jump into a drop is taken at JUMP_SPEED; the other approaches are
    # what the aim leaves.
    approach = sum(p.brake_from - p.approach_from for p in drops if not p.jump_in) / PX_PER_M
    jumped = sum(p.brake_from - p.approach_from for p in drops if p.jump_in) / PX_PER_M
    metres = sum(b - a for a, b in spans) / PX_PER_M
    # The approach at APPROACH_SPEED, each slow stretch costs about 0.6 s of
    # braking and pulling away, and the driver runs about 1.5 m/s over the
    # speed it holds on a slope.
    wanted = seconds_wanted(level) * AIM_GAINS[attempt % len(AIM_GAINS)]

    def hold_for(approach_speed):
        slack = wanted - 0.6 * len(spans) + (metres + approach + jumped) / 16.0 - approach / approach_speed - \
            jumped / JUMP_SPEED
        return metres / slack - 1.5 if slack > 0.0 else 9.0

    # Slower over the approach too when the drops alone fall short, faster
    # (up to the speed of a jump in) when the fastest crawl is too slow.
    approach_speed = APPROACH_SPEED
    while hold_for(approach_speed) < 2.5 and approach_speed > 4.0:
        approach_speed -= 0.5
    while hold_for(approach_speed) >= 9.0 and approach_speed < JUMP_SPEED:
        approach_speed += 0.5
    hold = min(max(hold_for(approach_speed), 2.5), 9.0)
    for p, (a, b) in zip(drops, spans):
        zones += [(2.0 * p.approach_from, JUMP_SPEED if p.jump_in else approach_speed), (2.0 * a, round(hold, 1)),
                  (2.0 * b, 0.0)]
    return zones


def shape_module(p, xl, xr, y_in, want, kick, max_slope, d, rng):
    """Points of one module; returns (points, takeoff or None, exit y)."""
    w = xr - xl
    if p.role == 'plank':
        if kick is not None:
            slope = kick
        else:
            slope = math.degrees(math.atan((want - y_in) / w))
            slope = max(-max_slope, min(max_slope * 0.85, slope))
        y1 = y_in + w * math.tan(math.radians(slope))
        pts = [(xl, y_in), (xr, y1)]
        return pts, ((xr, y1, slope) if kick is not None else None), y1

    if p.role == 'road':
        surface = p.count - p.returns
        kick_len = 0.0
        if kick is not None and surface >= 3:
            kick_len = min(w * 0.35, rng.uniform(70.0, 140.0))
        body = w - kick_len
        body_pts = surface - (1 if kick_len > 0 else 0)
        trend_y = want - (kick_len * math.tan(math.radians(kick)) if kick_len > 0 else 0.0)
        limit = math.tan(math.radians(max_slope))
        trend_y = max(y_in - body * limit * 0.8, min(y_in + body * limit, trend_y))
        amp = rng.uniform(6.0, 14.0 + 26.0 * d)
        waves = rng.uniform(0.4, 0.9 + 1.0 * d)
        phase = rng.uniform(0, math.pi)
        pts = []
        for j in range(body_pts):
            t = j / (body_pts - 1) if body_pts > 1 else 0.0
            x = xl + body * t
            if 0 < j < body_pts - 1:
                x += rng.uniform(-0.25, 0.25) * body / (body_pts - 1)
            wave = amp * math.sin(phase + 2 * math.pi * waves * t) - amp * math.sin(phase) * (1 - t) \
                - amp * math.sin(phase + 2 * math.pi * waves) * t
            pts.append((x, y_in + (trend_y - y_in) * t + wave))
        # Keep every surface edge within the slope limit.
        for j in range(1, len(pts)):
            (x0, y0), (x1, y1) = pts[j - 1], pts[j]
            dy_max = (x1 - x0) * limit
            if abs(y1 - y0) > dy_max:
                pts[j] = (x1, y0 + math.copysign(dy_max, y1 - y0))
        takeoff = None
        if kick is not None:
            x0, y0 = pts[-1]
            if kick_len > 0:
                x1 = xr
                y1 = y0 + kick_len * math.tan(math.radians(kick))
                pts.append((x1, y1))
            else:
                # Two-point surface: the whole piece is the kicker.
                x1, y1 = xr, pts[0][1] + w * math.tan(math.radians(kick))
                pts[-1] = (x1, y1)
            takeoff = (x1, y1, kick)
        y_out = pts[-1][1]
        # Slab edges back to the left, under the end of the road.
        ex, ey = pts[-1]
        for j in range(p.returns):
            ex -= rng.uniform(14.0, 40.0)
            ey -= rng.uniform(10.0, 26.0) if j == 0 else rng.uniform(-3.0, 3.0)
            pts.append((ex, ey))
        return pts, takeoff, y_out

    if p.role == 'bowl':
        phi_in = rng.uniform(12.0, 18.0 + 16.0 * d)
        while True:
            phi_out = phi_in if kick is None else min(max(kick, 18.0), phi_in)
            pts, bottom = bowl_points(p, xl, xr, y_in, phi_in, phi_out)
            if bottom >= LOWEST_POINT + 30.0 or phi_in < 12.0:
                break
            phi_in -= 2.0
        y_out = pts[-1][1]
        takeoff = (xr, y_out, phi_out) if kick is not None else None
        if p.reverse:
            pts = pts[::-1]
        return pts, takeoff, y_out

    # Hump.
    end_angle = 90.0 - (p.start_angle - 90.0) * rng.uniform(1.0, 1.15)
    pts, (cx, cy, r, a1) = hump_points(p, xl, xr, y_in, end_angle, LOWEST_POINT + 25.0)
    if kick is not None:
        # The truck leaves where the arc falls away faster than it can follow.
        v = design_speed(d)
        c = min(1.0, v * v / (GRAVITY * r / PX_PER_M))
        leave = 90.0 - math.degrees(math.acos(c))
        leave = max(leave, a1 if a1 > 0 else 0.0)
        a = math.radians(leave)
        takeoff = (cx + r * math.cos(a), cy + r * math.sin(a), leave - 90.0)
        y_out = takeoff[1]
    else:
        takeoff = None
        y_out = pts[-1][1]
    if p.reverse:
        pts = pts[::-1]
    return pts, takeoff, y_out


def check_level(level, plans):
    bh = box_height(level)
    for p in plans:
        # The leftward edges the totals count on, as stored on the grid.
        units = [to_units(level, p.segment, p.offset_y, x, y) for x, y in p.points]
        if sum(1 for a, b in zip(units, units[1:]) if b[0] < a[0]) != p.leftward():
            raise LayoutError('leftward edges lost on the grid: level %d module %d' % (level, p.index))
        lo = 2000.0 * (p.segment - 1) + 1000.0
        for x, y in p.points:
            ux = (x - lo) * UNITS_PER_PX
            uy = (y - p.offset_y - bh / 2) * UNITS_PER_PX
            if not (X_MIN_U <= ux <= X_MAX_U):
                raise LayoutError('x out of the box: level %d module %d' % (level, p.index))
            if not (Y_MIN_U <= uy <= Y_MAX_U) or not (LOWEST_POINT <= y <= Y_MAX_PX - 1):
                raise LayoutError('y out of range: level %d module %d y %.1f' % (level, p.index, y))
    first = plans[0].points[0][0]
    last = plans[-1].points[-1][0]
    if not (FIRST_X_RANGE[0] <= first <= FIRST_X_RANGE[1]):
        raise LayoutError('first point x %.1f' % first)
    if not (LAST_X_RANGE[0] <= last <= LAST_X_RANGE[1]):
        raise LayoutError('last point x %.1f' % last)


# ---------------------------------------------------------------------------
# Output.

def to_units(level, p_segment, offset_y, x, y):
    ux = round((x - 2000.0 * (p_segment - 1) - 1000.0) * UNITS_PER_PX)
    uy = round((y - offset_y - box_height(level) / 2) * UNITS_PER_PX)
    return ux, uy


def metres(u):
    """Exact decimal of u / 640 m."""
    neg = u < 0
    q = abs(u) * 15625          # u / 640 = u * 15625 / 10^7
    whole, frac = divmod(q, 10 ** 7)
    s = str(whole)
    if frac:
        s += '.' + ('%07d' % frac).rstrip('0')
    else:
        s += '.0'
    return ('-' if neg and q else '') + s


def vec(u):
    return '{%sf, %sf}' % (metres(u[0]), metres(u[1]))


def read_chosen():
    chosen = {}
    if os.path.exists(CHOSEN_PATH):
        with open(CHOSEN_PATH) as f:
            for line in f:
                line = line.split('#')[0].split()
                if line:
                    chosen[int(line[0])] = int(line[1])
    return chosen


def level_modules(level, plans):
    return [(p.segment, p.offset_y, [to_units(level, p.segment, p.offset_y, x, y) for x, y in p.points])
            for p in plans[level]]


def build_all():
    """Every level's modules as lists of (segment, offset y, [(ux, uy)])."""
    plans = make_plans()
    chosen = read_chosen()
    levels = {1: [(off // 2000 + 1, 0, pts) for off, pts in LEVEL1_MODULES]}
    for level in range(2, 71):
        first = chosen.get(level, 0)
        for attempt in range(first, first + 1000):
            try:
                layout_level(level, plans[level], attempt)
                break
            except LayoutError as e:
                err = e
        else:
            raise SystemExit('level %d: no layout (%s)' % (level, err))
        levels[level] = level_modules(level, plans)
    return levels


def render(levels):
    out = []
    w = out.append
    w('// Generated by tools/levelgen/levelgen.py; edit the generator, not this file.\n')
    w('// The terrains and every level\'s obstacle modules, in metres relative to the\n')
    w('// centre of their boxes.\n')
    w('#include "levels/LevelData.h"\n\nnamespace levels {\nnamespace {\n\n')
    for name, terrain in (('A', TERRAIN_A), ('B', TERRAIN_B)):
        for k, seg in enumerate(terrain):
            w('constexpr tern::Vec2 kTerrain%s%d[] = {\n' % (name, k + 1))
            for j in range(0, len(seg), 4):
                w('    ' + ', '.join(vec(u) for u in seg[j:j + 4]) + ',\n')
            w('};\n')
        w('constexpr TerrainSegmentData kTerrain%s[] = {\n' % name)
        for k, seg in enumerate(terrain):
            w('    {kTerrain%s%d, %d},\n' % (name, k + 1, len(seg)))
        w('};\n\n')
    for level in range(1, 71):
        for m, (seg, oy, pts) in enumerate(levels[level]):
            w('constexpr tern::Vec2 kL%dM%d[] = {\n' % (level, m + 1))
            for j in range(0, len(pts), 4):
                w('    ' + ', '.join(vec(u) for u in pts[j:j + 4]) + ',\n')
            w('};\n')
        w('constexpr ModuleData kLevel%dModules[] = {\n' % level)
        for m, (seg, oy, pts) in enumerate(levels[level]):
            w('    {kL%dM%d, %d, %d, {%d.0f, %d.0f}},\n' % (level, m + 1, len(pts), seg,
                                                          2000 * (seg - 1), oy))
        w('};\n\n')
    w('constexpr LevelData kLevels[kLevelCount] = {\n')
    for level in range(1, 71):
        w('    {%d, %s, kLevel%dModules, %d},\n' % (
            level, 'Terrain::A' if level <= 40 else 'Terrain::B', level, len(levels[level])))
    w('};\n\n}  // namespace\n\n')
    w('const LevelData* levelData(int level)\n{\n'
      '    if (level < 1 || level > kLevelCount) return nullptr;\n'
      '    return &kLevels[level - 1];\n}\n\n')
    w('const TerrainSegmentData* terrainSegments(Terrain terrain)\n{\n'
      '    return terrain == Terrain::A ? kTerrainA : kTerrainB;\n}\n\n')
    w('}  // namespace levels\n')
    return ''.join(out)


SPINS = {'-': 'Spin::NONE', 'up': 'Spin::NOSE_UP', 'down': 'Spin::NOSE_DOWN', 'auto': 'Spin::AUTO'}


def read_plans():
    """Each level's plan of the scripted driver: (frame, pedal letter, spin,
    held speed) from game/levels/plans/levelNN.plan, as the level tools wrote
    them: a line 'frame pedal [spin]', the spin '-' (none, the default), 'up',
    'down' or 'auto' (the driver's own air control), or 'frame H spin speed':
    from that frame on the driver works the pedals to hold the speed (m/s)."""
    plans = {}
    for level in range(1, 71):
        path = os.path.join(PLANS_DIR, 'level%02d.plan' % level)
        steps = []
        if os.path.exists(path):
            with open(path) as f:
                for line in f:
                    line = line.strip()
                    if not line or line.startswith('#'):
                        continue
                    parts = line.split()
                    frame, pedal = parts[0], parts[1]
                    spin = parts[2] if len(parts) > 2 else '-'
                    hold = float(parts[3]) if pedal == 'H' and len(parts) == 4 else 0.0
                    if pedal not in ('A', 'N', 'B', 'H') or int(frame) < 0 or spin not in SPINS or \
                            len(parts) > (4 if pedal == 'H' else 3) or (pedal == 'H') != (hold > 0):
                        raise SystemExit('%s: bad step %r' % (path, line))
                    steps.append((int(frame), pedal, spin, hold))
        plans[level] = steps
    return plans


def render_plans(plans):
    names = {'A': 'Pedal::ACCELERATE', 'N': 'Pedal::NONE', 'B': 'Pedal::BRAKE', 'H': 'Pedal::ACCELERATE'}
    out = []
    w = out.append
    w('// Generated by tools/levelgen/levelgen.py from game/levels/plans/; edit the\n')
    w('// plans (or search again), not this file.\n')
    w('#include "levels/LevelPlans.h"\n\n#include <iterator>\n\nnamespace levels {\nnamespace {\n\n')
    for level in range(1, 71):
        steps = plans[level]
        if not steps:
            continue
        w('constexpr PedalStep kPlan%d[] = {\n' % level)
        for j in range(0, len(steps), 4):
            w('    ' + ' '.join(('{%d, %s, %s, %.1ff},' % (f, names[p], SPINS[sp], h)) if p == 'H' else
                             ('{%d, %s, %s},' % (f, names[p], SPINS[sp])) for f, p, sp, h in steps[j:j + 4]) + '\n')
        w('};\n')
    w('\nstruct PlanRef {\n    const PedalStep* steps;\n    int count;\n};\n\n')
    w('constexpr PlanRef kPlans[] = {\n')
    for level in range(1, 71):
        if plans[level]:
            w('    {kPlan%d, int(std::size(kPlan%d))},\n' % (level, level))
        else:
            w('    {nullptr, 0},  // no plan found yet\n')
    w('};\n\n}  // namespace\n\n')
    w('std::vector<PedalStep> levelPlan(int level)\n{\n'
      '    if (level < 1 || level > int(std::size(kPlans)))\n        return {};\n'
      '    const PlanRef& plan = kPlans[level - 1];\n'
      '    if (!plan.steps)\n        return {};\n'
      '    return std::vector<PedalStep>(plan.steps, plan.steps + plan.count);\n}\n\n')
    w('}  // namespace levels\n')
    return ''.join(out)


def outputs():
    return [(os.path.normpath(OUT_PATH), render(build_all())),
            (os.path.normpath(PLANS_OUT_PATH), render_plans(read_plans()))]


def write_outputs():
    for path, text in outputs():
        with open(path, 'w') as f:
            f.write(text)
        print('wrote', path)


def main():
    if '--check' in sys.argv:
        same = True
        for path, text in outputs():
            with open(path) as f:
                if f.read() != text:
                    print('%s differs: rerun the generator' % path)
                    same = False
        if same:
            print('up to date')
        return 0 if same else 1
    write_outputs()
    return 0


if __name__ == '__main__':
    sys.exit(main())
