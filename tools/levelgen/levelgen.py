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
The road starts level with the start plateau and hands the truck to the end
plateau just above it.  Gaps are sized from the takeoff slope so that even a
slow truck clears them; difficulty (gaps, their width, slopes, curls) grows
with the level number.

Each level has many valid layouts (attempts); pick_layouts.py drives them
and keeps, in layouts.txt, the first one that asks for air control: the
scripted driver at full throttle with its air control takes three stars on
five pick-up draws, and after level 5 full throttle alone does not.
"""

import math
import os
import random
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

    @property
    def edges(self):
        return self.count - 1

    def leftward(self):
        if self.role == 'hump':
            return self.edges - self.curl if self.reverse else self.curl
        if self.role == 'bowl':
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
    return plans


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
    roads = [p for p in small if p.role == 'road']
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


def layout_level(level, plans, attempt):
    rng = random.Random(level * 1000 + attempt)
    d = difficulty(level)
    n = len(plans)
    max_slope = 16.0 + 16.0 * d                    # road edges, degrees
    kick_lo, kick_hi = 7.0 + 6.0 * d, 12.0 + 10.0 * d

    # Gaps: after curled humps always, otherwise by chance; never after the last.
    gap_after = []
    for i, p in enumerate(plans):
        if i == n - 1:
            gap_after.append(False)
        elif p.role == 'hump' and p.curl > 0:
            gap_after.append(True)
        else:
            gap_after.append(rng.random() < 0.25 + 0.3 * d)

    # Widths, segment by segment.
    widths = []
    for p in plans:
        if p.role == 'plank':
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
    gaps = [(rng.uniform(40, 90) if plans[i].role == 'hump' else rng.uniform(60 + 60 * d, 130 + 150 * d))
            if g else 0.0 for i, g in enumerate(gap_after)]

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
        wsum = sum(widths[i] for i in idx)
        if inner_gaps > 0.45 * avail:
            f = 0.45 * avail / inner_gaps
            for i in idx[:-1]:
                gaps[i] *= f
            inner_gaps *= f
        scale = (avail - inner_gaps) / wsum
        x = seg_lo[s - 1]
        for j, i in enumerate(idx):
            w = widths[i] * scale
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
            dy = ballistic_drop(SLOWEST_JUMP, ts, xl - tx)
            y_in = ty + min(dy, 0.0) - rng.uniform(10.0, 25.0)
        kick = rng.uniform(kick_lo, kick_hi) if gap_after[i] else None
        last = i == n - 1
        # The last module hands the truck to the end plateau just above it.
        want = target(xr) if not last else PLATEAU_Y + rng.uniform(8.0, 20.0)
        if gap_after[i]:
            want += 40.0          # room for the drop of the coming gap
        if y_in < ROAD_LOW:
            want = max(want, y_in + 200.0)
        pts, takeoff, y_out = shape_module(p, xl, xr, y_in, want, kick, max_slope, d, rng)
        # A hump kept small to stay clear of the valley leaves its room to the
        # next module of its segment.
        used = max(x for x, _ in pts)
        if used < xr - 1.0 and i + 1 < n:
            if plans[i + 1].segment != p.segment:
                raise LayoutError('hump leaves a hole at a segment end')
            xs[i + 1] = (xs[i + 1][0] - (xr - used), xs[i + 1][1])
        if last and not (PLATEAU_Y + 2.0 <= y_out <= PLATEAU_Y + 40.0):
            raise LayoutError('last module ends off the plateau: %.1f' % y_out)
        if not gap_after[i]:
            takeoff = None
            y_in = y_out
        p.points = pts
    check_level(level, plans)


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
    """Each level's plan of the scripted driver: (frame, pedal letter, spin)
    from game/levels/plans/levelNN.plan, as the plan search wrote them: a
    line 'frame pedal [spin]', the spin '-' (none, the default), 'up',
    'down' or 'auto' (the driver's own air control)."""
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
                    if pedal not in 'ANB' or int(frame) < 0 or spin not in SPINS or len(parts) > 3:
                        raise SystemExit('%s: bad step %r' % (path, line))
                    steps.append((int(frame), pedal, spin))
        plans[level] = steps
    return plans


def render_plans(plans):
    names = {'A': 'Pedal::ACCELERATE', 'N': 'Pedal::NONE', 'B': 'Pedal::BRAKE'}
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
            w('    ' + ' '.join('{%d, %s, %s},' % (f, names[p], SPINS[sp]) for f, p, sp in steps[j:j + 4]) + '\n')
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
