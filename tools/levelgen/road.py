"""The road of levels 2..70: every module is a piece of road the truck drives
on or jumps between, laid out left to right with nothing hanging over it.

Geometry is worked out in unscaled level pixels (32 per metre of the physics
world, y up); the level layer doubles everything.  Speeds are m/s.

Pieces (by point count):
  2 points      a plank: a kicker before a gap, else a straight ramp;
  3..19 points  a road: a face where it is an island or a shelf, a rolling
                body, a kicker where a jump leaves it;
  20+ points    an arc of a circle: a crest to ride over, a bowl to ride
                through, or a drum (nearly a full circle, open below) to jump
                onto and off.
Links between neighbouring pieces:
  join    the road runs on;
  jump    a gap the truck clears with at least a given speed; the landing
          lies lower, or higher on a shelf with a face (a climb that needs a
          run-up);
  window  a gap onto an island: too slow falls short, too fast flies over
          the island into the face of the shelf after it; the island ends in
          a kicker up onto that shelf.  On the levels of SLOPED_LEVELS the
          island runs down to its kicker and a wide gap follows it, so that
          the fastest truck passes high over the kicker instead of landing
          on it.
Every gap is sized from the ballistics of the speed it asks for, and each is
in view long enough (see view_seconds) at the speed the level's plan takes it.
"""

import math
import random

PX_PER_M = 32.0
G = 10.0

# The camera: the truck at a quarter of the view's width, the view zoomed out
# with speed (the level scene's camera law), a 1080-point-wide window.
VIEW_WIDTH = 1080.0
SEEN_SECONDS = 1.5          # a hazard in view at least this long before the last saving input
BRAKING = 6.0               # m/s^2 a braking truck loses (measured on the flat)
TOP_SPEED = 14.5            # the first truck at full throttle on the flat

NEAR = 80.0                 # px past a gap's far edge the slowest jump lands (the rear wheel clear)
FAR = 48.0                  # px before an island's kicker the fastest lands
FACE = 110.0                # a face's height below the road it holds
FACE_W = 6.0                # and its run (strictly rightward on the grid)
KICK_UP = 26.0              # an island's kicker rises this much
SHELF_UP = 30.0             # the shelf after an island stands at least this much over it
FASTEST = 17.0              # the first truck's best speed (full throttle down a slope)
FACE_CLEAR = 50.0           # a shelf's face stands this much above the path of the fastest (its wheels)

# The levels laid out with the later rules (layouts.txt marks them 'new'):
# windows whose shelf is worked out from where a fast truck really leaves
# the road, shelves of any kind, wide jumps as wide as level 1's.  The
# others keep the first rules (a window's shelf over the path off the lip
# itself), so that their kept layouts and plans stay as they are.
NEW_LEVELS = set()
# Levels whose windows land on a sloped island (layouts.txt marks them
# 'sloped'; they follow the later rules too): the island runs down to its
# kicker, so a truck too fast for it flies high over the kicker into the
# shelf's face and the valley, instead of landing on the kicker and being
# thrown up onto the shelf.
SLOPED_LEVELS = set()
LOW_ROAD, HIGH_ROAD = 470.0, 1420.0
LOWEST_POINT = 320.0


class LayoutError(Exception):
    pass


def chapter_of(level):
    return (level - 1) // 10 + 1


def reach(v, theta_deg, dh_px):
    """How far (px) a truck leaving a lip at v along theta lands dh_px higher."""
    t = math.radians(theta_deg)
    dh = dh_px / PX_PER_M
    a = G / (2.0 * v * v * math.cos(t) ** 2)
    b = math.tan(t)
    # a x^2 - b x + dh = 0, the far root
    disc = b * b - 4.0 * a * dh
    if disc < 0.0:
        return None
    return (b + math.sqrt(disc)) / (2.0 * a) * PX_PER_M


def speed_for(dx_px, theta_deg, dh_px):
    """The speed that lands dx_px on, dh_px higher, from a lip at theta."""
    t = math.radians(theta_deg)
    dx, dh = dx_px / PX_PER_M, dh_px / PX_PER_M
    den = 2.0 * math.cos(t) ** 2 * (dx * math.tan(t) - dh)
    if den <= 0.0:
        return None
    return math.sqrt(G * dx * dx / den)


def land_on_slope(v, theta_deg, dh_px, x0, alpha_deg):
    """Where (px from the lip) a truck leaving at v along theta meets a road
    that starts x0 on, dh_px higher, and runs down at alpha."""
    t, ta = math.radians(theta_deg), math.tan(math.radians(alpha_deg))
    a = G / (2.0 * v * v * math.cos(t) ** 2 * PX_PER_M)
    b = math.tan(t) + ta
    c = dh_px + x0 * ta
    disc = b * b - 4.0 * a * c
    if disc < 0.0:
        return None
    return (b + math.sqrt(disc)) / (2.0 * a)


def fast_path(win, x):
    """Height (px, over the window's lip) of the fastest truck's wheels x px
    past the lip: it cannot follow the bend where the road tips down to the
    lip and flies on level from there."""
    x_fly = x + win.kick_run
    return -win.kick_run * math.tan(math.radians(win.theta)) - \
        G * (x_fly / PX_PER_M) ** 2 * PX_PER_M / (2.0 * FASTEST * FASTEST)


def zoom(v):
    z = min(abs(16.0 - 0.5 * v) * 0.0625, 1.0)
    return max(z, 0.66)


def view_ahead(v):
    """Unscaled px of road in view ahead of the truck at a steady speed v."""
    return VIEW_WIDTH * 0.75 / zoom(v) / 2.0


def view_seconds(v_arrive, v_take):
    """From the moment a lip comes into view to the last input that still
    saves the run, for a truck arriving at v_arrive that must take the lip
    at v_take: the braking (if any) must be done by the lip."""
    d = max(0.0, v_arrive * v_arrive - v_take * v_take) / (2.0 * BRAKING) * PX_PER_M
    return (view_ahead(v_arrive) - d) / PX_PER_M / v_arrive


# ---------------------------------------------------------------------------
# Chapter kinds: what each chapter asks of the player, gentle at its start.

def kinds(level):
    """Parameters of a level's road (d rises 0..1 through a chapter)."""
    ch = chapter_of(level)
    d = ((level - 1) % 10) / 9.0
    sloped = level in SLOPED_LEVELS
    k = dict(ch=ch, d=d, new=level in NEW_LEVELS or sloped, sloped=sloped)
    # min-speed jumps: the slowest truck that clears them
    k['jump_v'] = (6.5 + 2.5 * d) if ch == 1 else 8.0 + 0.3 * ch + 1.0 * d
    k['jump_share'] = 0.6 if ch == 1 else 0.8
    # windows onto islands: centre speed and half width
    k['window_share'] = 0.0 if (ch == 1 and level < 6) else (0.35 + 0.3 * d if ch == 1 else 0.9)
    k['window_v'] = 9.0 - 0.25 * ch - 0.6 * d
    if sloped and not (ch == 1 and level < 6):
        # The island's slope brings the truck up to the kicker's speed, so
        # the window may sit higher: above it the truck flies to its death.
        k['window_share'] = 0.75 if ch == 1 else 1.0
        k['window_v'] = 11.2 - 0.2 * ch - 0.5 * d
    k['window_half'] = (3.0 - 0.8 * d) if ch == 1 else max(1.25, 2.6 - 0.2 * ch - 0.4 * d)
    # climbs onto shelves (a jump up with a run-up) from chapter 4
    k['climb_share'] = 0.0 if ch < 4 else 0.3 + 0.1 * d
    k['climb_up'] = 30.0 + 25.0 * d + 8.0 * (ch - 4)
    # wide gaps onto a down-slope from chapter 3
    k['wide_share'] = 0.0 if ch < 3 else 0.25 + 0.15 * d
    k['wide_v'] = 10.5 + 0.4 * d
    # crests that throw: tighter humps from chapter 6
    k['hump_tight'] = ch >= 6
    k['max_slope'] = 12.0 + 2.5 * ch + 4.0 * d
    k['bump'] = 4.0 + 3.0 * ch + 6.0 * d
    k['drum_share'] = {1: 0.0, 2: 0.0, 3: 0.15, 4: 0.2, 5: 0.6, 6: 0.35, 7: 0.45}[ch]
    return k


# ---------------------------------------------------------------------------
# Shapes.

def arc(cx, cy, r, a0, a1, n):
    """n points on the circle from angle a0 to a1 (degrees)."""
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / (n - 1))),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / (n - 1)))) for i in range(n)]


def hump(xl, y_in, w, n, a_in, a_out):
    """A crest: the top of a circle from a_in degrees left of its top to a_out
    right of it, w wide."""
    r = w / (math.sin(math.radians(a_in)) + math.sin(math.radians(a_out)))
    cx = xl + r * math.sin(math.radians(a_in))
    cy = y_in - r * math.cos(math.radians(a_in))
    return arc(cx, cy, r, 90.0 + a_in, 90.0 - a_out, n), r


def bowl(xl, y_in, w, n, a_in, a_out):
    """A dip: the bottom of a circle from a_in degrees left of its bottom to
    a_out right of it."""
    r = w / (math.sin(math.radians(a_in)) + math.sin(math.radians(a_out)))
    cx = xl + r * math.sin(math.radians(a_in))
    cy = y_in + r * math.cos(math.radians(a_in))
    return arc(cx, cy, r, 270.0 - a_in, 270.0 + a_out, n), r


def drum(cx, cy, r, n, left, right):
    """Nearly a full circle, open below: from left edges under its left side
    over the top to right edges under its right side (clockwise).  The
    angles sit a third of a step off the horizontal so that no two points
    share an x."""
    top = n - 1 - left - right
    step = 180.0 / (top - 2.0 / 3.0)
    a0 = 180.0 + step / 3.0 + left * step
    return arc(cx, cy, r, a0, a0 - step * (n - 1), n)


def road_body(xl, xr, y0, y1, k, bump, rng):
    """k points from (xl, y0) to (xr, y1): a rolling road."""
    pts = []
    phase = rng.uniform(0, math.pi)
    waves = rng.uniform(0.5, 1.5)
    for j in range(k):
        t = j / (k - 1) if k > 1 else 0.0
        x = xl + (xr - xl) * t
        if 0 < j < k - 1:
            x += rng.uniform(-0.2, 0.2) * (xr - xl) / (k - 1)
        wave = bump * (math.sin(phase + 2 * math.pi * waves * t) - math.sin(phase) * (1 - t)
                       - math.sin(phase + 2 * math.pi * waves) * t)
        pts.append((x, y0 + (y1 - y0) * t + wave))
    return pts


# ---------------------------------------------------------------------------
# Roles, fixed once for the whole set (the leftward edges' totals depend on
# them), then laid out per attempt.

ARC_POINTS = 20


class Piece:
    def __init__(self, level, segment, index, count, offset_y):
        self.level = level
        self.segment = segment
        self.index = index            # calling order within the level
        self.count = count
        self.offset_y = offset_y
        self.role = 'plank' if count == 2 else 'road' if count < ARC_POINTS else 'hump'
        self.reverse = False          # points drawn right to left
        self.left = self.right = 0    # a drum's edges under its sides
        self.points = None

    @property
    def edges(self):
        return self.count - 1

    def leftward(self):
        if self.role == 'drum':
            under = self.left + self.right
            return self.edges - under if self.reverse else under
        return self.edges if self.reverse else 0


def assign_roles(levels_pieces, rng, arc_total, small_total):
    """Arcs become crests, bowls or drums; then whole pieces are drawn right
    to left, and drums open wider or narrower, until the leftward edges reach
    their totals."""
    for level, pieces in levels_pieces.items():
        k = kinds(level)
        n = len(pieces)
        for i, p in enumerate(pieces):
            if p.role != 'hump':
                continue
            inner = 0 < i < n - 1
            # A drum is jumped onto and off: not next to another drum.
            drums = sum(1 for q in pieces if q.segment == p.segment and q.role == 'drum')
            if inner and rng.random() < k['drum_share'] and pieces[i - 1].role != 'drum' and drums < 2:
                p.role = 'drum'
                p.left = p.right = max(1, int(round(0.1 * p.edges)))
            elif rng.random() < 0.5:
                p.role = 'bowl'
    allp = [p for ps in levels_pieces.values() for p in ps]
    ends = set()
    for ps in levels_pieces.values():
        ends.add(id(ps[0]))
        ends.add(id(ps[-1]))
    free = [p for p in allp if id(p) not in ends]
    arcs = [p for p in free if p.count >= ARC_POINTS]
    small = [p for p in free if p.count < ARC_POINTS]

    def total(ps):
        return sum(p.leftward() for p in ps)

    arcs_all = [p for p in allp if p.count >= ARC_POINTS]
    order = arcs[:]
    rng.shuffle(order)
    for p in order:
        diff = arc_total - total(arcs_all)
        before = p.leftward()
        p.reverse = True
        if abs(arc_total - total(arcs_all)) >= abs(diff):
            p.reverse = False
        if before == p.leftward() and diff == 0:
            break
    drums = [p for p in arcs if p.role == 'drum']
    guard = 0
    while total(arcs_all) != arc_total:
        guard += 1
        if guard > 100000:
            raise SystemExit('cannot balance the arcs\' leftward edges')
        diff = arc_total - total(arcs_all)
        p = rng.choice(drums)
        more = (diff > 0) != p.reverse      # open it wider (more under) or not
        under = p.left + p.right
        if more and under + 1 <= int(0.42 * p.edges):
            if p.left <= p.right:
                p.left += 1
            else:
                p.right += 1
        elif not more and under - 1 >= 2:
            if p.left >= p.right:
                p.left -= 1
            else:
                p.right -= 1
    small_all = [p for p in allp if p.count < ARC_POINTS]
    order = small[:]
    rng.shuffle(order)
    for p in order:
        diff = small_total - total(small_all)
        if diff <= 0:
            break
        if p.edges <= diff:
            p.reverse = True
    if total(small_all) != small_total:
        raise SystemExit('cannot balance the small pieces\' leftward edges')


# ---------------------------------------------------------------------------
# Laying out one level.

class Link:
    """What lies between a piece and the next: kind 'join', 'jump', 'climb',
    'wide', 'window', 'exit' (off an island onto its shelf), 'drop' (off a
    drum); for gaps the drop dh (px, negative down), the slowest and fastest
    speeds that land, and the speed the level's plan takes it at."""

    def __init__(self, kind):
        self.kind = kind
        self.dh = 0.0
        self.theta = 0.0
        self.v_lo = 0.0
        self.v_hi = 99.0
        self.v_take = 0.0
        self.gap = 0.0
        self.lip = None               # (x, y) of the lip once laid out
        self.seconds = None           # the time it is in view (view_seconds)

    @property
    def is_gap(self):
        return self.kind != 'join'


def can_launch(p, face, alone=False):
    """A piece can end in a kicker (or a lip) for a gap; a plank alone in
    its segment is a long ramp, not a kicker."""
    if p.role == 'plank':
        return not face and not alone
    if p.role == 'road':
        return p.count >= (4 if face else 3)
    return p.role in ('hump', 'bowl')


def choose_links(level, pieces, rng, k):
    n = len(pieces)
    links = [None] * (n - 1)
    face = [False] * n            # pieces that start with a face
    i = 0
    while i < n - 1:
        p, q = pieces[i], pieces[i + 1]
        # Crowded segments have fewer gaps.
        crowd = sum(1 for q2 in pieces if q2.segment == p.segment)
        thin = 1.0 if crowd <= 4 else 0.8 if crowd <= 6 else 0.55
        k = dict(k, window_share=k['window_share'] * thin, climb_share=k['climb_share'] * thin,
                 wide_share=k['wide_share'] * thin, jump_share=k['jump_share'] * thin)
        if q.role == 'drum':
            links[i] = Link('jump')
            i += 1
            continue
        if p.role == 'drum':
            links[i] = Link('drop')
            i += 1
            continue
        alone = sum(1 for q2 in pieces if q2.segment == p.segment) == 1
        launch = can_launch(p, face[i], alone)
        r = pieces[i + 2] if i + 2 < n else None

        def may_face(j):
            # A piece before a drum must still launch with its face.
            return not (j + 1 < n and pieces[j + 1].role == 'drum' and not can_launch(pieces[j], True))
        shelf_ok = r is not None and ((k['new'] and not k['sloped'] and r.role in ('hump', 'bowl', 'plank')) or
                                      (k['sloped'] and r.role == 'hump') or
                                      (r.role == 'road' and r.count >= 3 and may_face(i + 2)))
        if launch and p.role == 'road' and q.role == 'road' and q.count >= 3 and shelf_ok and \
                rng.random() < k['window_share']:
            # An island, and after it a shelf whose face stands above the
            # path of a truck that flew over the island too fast.
            links[i] = Link('window')
            links[i + 1] = Link('exit')
            face[i + 1] = q.count >= 4
            face[i + 2] = r.role == 'road'     # the others stand over the path with their first point
            i += 2
            continue
        if launch and q.role == 'road' and q.count >= 3 and may_face(i + 1) and rng.random() < k['climb_share']:
            links[i] = Link('climb')
            face[i + 1] = True
        elif launch and q.role in ('road', 'plank', 'bowl') and rng.random() < k['wide_share']:
            links[i] = Link('wide')
        elif launch and rng.random() < k['jump_share']:
            links[i] = Link('jump')
        else:
            links[i] = Link('join')
        i += 1
    return links, face


def kick_angle(level, rng, k):
    return rng.uniform(10.0 + 1.0 * k['ch'], 16.0 + 1.5 * k['ch'])


def size_links(pieces, links, rng, k):
    """Drops, lip angles and gaps from the speeds each gap asks for; a gap
    that cannot be had as chosen becomes a plain jump (or the road runs on)."""
    for i, ln in enumerate(links):
        if not ln.is_gap:
            continue
        for kind in (ln.kind, 'jump', 'join'):
            if kind == 'join' and (pieces[i].role == 'drum' or pieces[i + 1].role == 'drum'):
                raise LayoutError('no gap to a drum')
            if ln.kind == 'window' and kind != 'window':
                links[i + 1].kind = 'jump'       # the island's exit stays a gap
            ln.kind = kind
            if kind == 'join':
                break
            try:
                size_link(pieces, links, i, rng, k)
                break
            except LayoutError:
                if ln.kind == 'exit' and k['new']:
                    # No shelf the island can reach: a plain jump onto it
                    # and off it.
                    links[i - 1].kind = 'jump'
                    size_link(pieces, links, i - 1, rng, k)


def size_link(pieces, links, i, rng, k):
    for ln in links[i:i + 1]:
        p = pieces[i]
        if not ln.is_gap:
            continue
        if k['new']:
            ln.v_hi = 99.0
        # The lip: a kicker's angle, or the slope an arc ends on.
        if p.role == 'hump':
            p.a_out = rng.uniform(12.0, 24.0)
            ln.theta = -p.a_out
        elif p.role == 'bowl':
            p.a_out = rng.uniform(14.0, 26.0)
            ln.theta = p.a_out
        elif p.role == 'drum':
            ln.theta = 0.0
        else:
            ln.theta = kick_angle(p.level, rng, k)
        if ln.kind == 'window':
            # Off a lip that slopes down: the ranges of all speeds above the
            # window's close up, so a truck at full speed lands past the
            # island, short of the shelf.
            if p.role != 'road':
                raise LayoutError('only a road leads flat to a lip')
            ln.theta = -rng.uniform(6.0, 14.0)
            if k['sloped']:
                ln.kick_run = rng.uniform(50.0, 90.0)
                ln.dh = -rng.uniform(90.0, 160.0)
                ln.alpha = rng.uniform(12.0, max(12.0, min(22.0, k['max_slope'] - 1.0)))
            elif k['new']:
                ln.kick_run = rng.uniform(50.0, 90.0)
                # A shallow drop: the fast truck has not fallen far by the shelf.
                ln.dh = -rng.uniform(30.0, 70.0)
            else:
                ln.dh = -rng.uniform(60.0, 120.0)
            vc = k['window_v'] + rng.uniform(-0.4, 0.4)
            ln.v_lo, ln.v_hi = vc - k['window_half'], vc + k['window_half']
            ln.v_take = vc - 0.6
            near = reach(ln.v_lo, ln.theta, ln.dh)
            while near is not None and near - NEAR < 30.0 and ln.dh > -240.0:
                ln.dh -= 10.0 if k['new'] else 15.0
                near = reach(ln.v_lo, ln.theta, ln.dh)
            if near is None or near - NEAR < 30.0:
                raise LayoutError('window too short')
            ln.gap = near - NEAR
            if k['sloped']:
                # Room past the fastest landing to settle and gather speed.
                far = land_on_slope(ln.v_hi, ln.theta, ln.dh, ln.gap + FACE_W, ln.alpha)
                far = far + FAR_SLOPED - FAR if far is not None else None
            else:
                far = reach(ln.v_hi, ln.theta, ln.dh)
            if far is None:
                raise LayoutError('window too short')
            ln.island = far + FAR - ln.gap        # landing room to the kicker's foot
        elif ln.kind == 'exit':
            # Up from the island's kicker onto the shelf, whose face stands
            # above the path of a truck at full speed off the window's lip.
            ln.theta = rng.uniform(28.0, 34.0)
            win = links[i - 1]
            ln.gap = rng.uniform(40.0, 60.0)
            if k['sloped']:
                size_sloped_exit(ln, win, rng)
                return
            island_w = FACE_W + win.island + KICK_UP / math.tan(math.radians(ln.theta))
            x_face = win.gap + island_w + ln.gap
            if k['new']:
                fast = fast_path(win, x_face)
                shelf = max(SHELF_UP, fast - win.dh + FACE_CLEAR)
            else:
                t, v = math.radians(win.theta), 16.5
                fast = (x_face * math.tan(t) - G * (x_face / PX_PER_M) ** 2 * PX_PER_M /
                        (2.0 * v * v * math.cos(t) ** 2))
                shelf = max(SHELF_UP, fast - win.dh + 70.0)
            ln.dh = shelf - KICK_UP
            ln.v_lo = speed_for(ln.gap + NEAR * 0.6, ln.theta, ln.dh)
            if ln.v_lo is None or ln.v_lo > 10.0:
                raise LayoutError('shelf out of reach')
            ln.v_take = CRUISE
        elif ln.kind == 'climb':
            # Up onto a shelf: a steep kicker, a short gap, a run-up's speed.
            ln.dh = k['climb_up'] + rng.uniform(-8.0, 8.0)
            if p.role in ('plank', 'road'):
                ln.theta = rng.uniform(26.0, 34.0)
            ln.gap = rng.uniform(40.0, 60.0 + 30.0 * k['d'])
            v = speed_for(ln.gap + NEAR * 0.6, ln.theta, ln.dh)
            while (v is None or v > 11.0) and ln.dh > 12.0:
                ln.dh -= 6.0
                v = speed_for(ln.gap + NEAR * 0.6, ln.theta, ln.dh)
            if v is None or v > 11.0:
                raise LayoutError('climb out of reach')
            ln.v_lo = v
            ln.v_take = CRUISE
        elif ln.kind == 'wide':
            if k['new'] and rng.random() < 0.5:
                # As wide as level 1's widest and wider: near full speed
                # off a kicker, onto a landing far below.
                ln.theta = max(ln.theta, rng.uniform(16.0, 22.0))
                ln.dh = -rng.uniform(250.0, 330.0)
                ln.v_lo = 11.4 + 0.3 * k['d']
            else:
                ln.dh = -rng.uniform(140.0, 230.0)
                ln.v_lo = k['wide_v']
            ln.v_take = CRUISE
            ln.gap = reach(ln.v_lo, ln.theta, ln.dh) - NEAR
        elif ln.kind == 'drop':
            ln.dh = -rng.uniform(40.0, 90.0)        # below the drum's top, past its radius
            ln.v_lo = 5.0
            ln.v_take = 7.0
        else:
            ln.dh = -rng.uniform(15.0, 80.0) if ln.theta > 0.0 else -rng.uniform(60.0, 140.0)
            ln.v_lo = k['jump_v'] + rng.uniform(-0.5, 0.5)
            ln.v_take = CRUISE
            ln.gap = reach(ln.v_lo, ln.theta, ln.dh) - NEAR
            while ln.gap < 40.0 and ln.dh > -220.0:
                ln.dh -= 20.0
                ln.gap = reach(ln.v_lo, ln.theta, ln.dh) - NEAR
        if ln.gap < 24.0 and ln.kind not in ('drop',):
            raise LayoutError('gap too narrow')


FAR_SLOPED = 130.0          # px of a sloped island past its fastest landing
KICK_CLEAR = 30.0           # the fastest truck's wheels pass this high over a sloped island's kicker


def size_sloped_exit(ln, win, rng):
    """Off a sloped island's kicker over a wide gap onto the shelf.  The
    fastest truck passes high over the whole island, kicker included, and
    falls into the shelf's face; the truck that landed on the island
    gathers speed down it and is thrown over the gap by the kicker."""
    ln.theta = rng.uniform(24.0, 30.0)
    ln.alpha = win.alpha
    kick_run = KICK_UP / math.tan(math.radians(ln.theta))
    slope = math.tan(math.radians(win.alpha))
    x_foot = win.gap + FACE_W + win.island
    y_foot = win.dh - win.island * slope
    x_kick, y_kick = x_foot + kick_run, y_foot + KICK_UP
    if fast_path(win, x_foot) < y_foot + KICK_CLEAR or fast_path(win, x_kick) < y_kick + KICK_CLEAR:
        raise LayoutError('a fast truck lands on the island')
    ln.gap = rng.uniform(120.0, 220.0)
    x_face = x_kick + ln.gap
    ln.dh = fast_path(win, x_face) + FACE_CLEAR - y_kick
    # The slowest truck lands near the island's head and runs down it.
    # Landing on the slope turns some of its fall into speed along it.
    a = math.radians(win.alpha)
    v_fall = math.sqrt(2.0 * G * -win.dh / PX_PER_M)
    v_land = win.v_lo * math.cos(a) + v_fall * math.sin(a)
    run = max(0.0, win.island - NEAR) / math.cos(a) / PX_PER_M
    v_kick = min(16.0, math.sqrt(v_land ** 2 + 2.0 * (G * math.sin(a) + 2.0) * run))
    # The fastest lands late and hard: it keeps about three quarters of its
    # speed and has the last stretch to gather more.
    run = (FAR_SLOPED - 40.0) / math.cos(a) / PX_PER_M
    v_kick = min(v_kick, math.sqrt((0.75 * win.v_hi) ** 2 + 2.0 * (G * math.sin(a) + 2.0) * run))
    ln.v_lo = speed_for(ln.gap + NEAR * 0.6, ln.theta, ln.dh)
    if ln.v_lo is None or ln.v_lo > min(0.9 * v_kick, 12.5):
        raise LayoutError('shelf out of reach')
    ln.v_take = CRUISE


PLATEAU_Y = 798.0


def nominal_width(p, rng):
    if p.role == 'plank':
        return rng.uniform(110.0, 220.0)
    if p.role == 'road':
        return min(max(p.count * rng.uniform(40.0, 62.0), 150.0), 800.0)
    return min(max(p.count * rng.uniform(14.0, 22.0), 220.0), 800.0)


def layout_level(level, pieces, attempt, box_top):
    """Lays the level's pieces out (their points, in unscaled px, absolute);
    returns the links between them.  Raises LayoutError for an attempt that
    does not fit."""
    rng = random.Random(level * 7919 + attempt)
    k = kinds(level)
    n = len(pieces)
    links, face = choose_links(level, pieces, rng, k)
    size_links(pieces, links, rng, k)
    max_slope = k['max_slope']

    # Widths: islands and drums are what their gaps and radii make them.
    widths, fixed = [], []
    for i, p in enumerate(pieces):
        if p.role == 'drum':
            crowd = sum(1 for q in pieces if q.segment == p.segment)
            p.r = rng.uniform(90.0, 135.0) if crowd < 7 else rng.uniform(70.0, 95.0)
            widths.append(2.0 * p.r)
            fixed.append(True)
        elif i > 0 and links[i - 1].kind == 'window':
            ex = links[i]
            kick_run = KICK_UP / math.tan(math.radians(ex.theta))
            widths.append(links[i - 1].island + 10.0 if p.role == 'plank' else FACE_W + links[i - 1].island + kick_run)
            fixed.append(True)
        else:
            widths.append(nominal_width(p, rng))
            # A plank that kicks keeps its width where others can take up the room.
            fixed.append(p.role == 'plank' and i < n - 1 and links[i].is_gap and
                         any(q.segment == p.segment and q.role != 'drum' and q is not p for q in pieces))
    # The gaps into and off drums follow from their radii.
    for i, ln in enumerate(links):
        if ln.kind == 'jump' and pieces[i + 1].role == 'drum':
            r = pieces[i + 1].r
            ln.dh = -rng.uniform(10.0, 50.0)
            ln.gap = reach(ln.v_lo, ln.theta, ln.dh) + 0.1 * r - r
            while ln.gap < 30.0 and ln.dh > -200.0:
                ln.dh -= 15.0
                ln.gap = reach(ln.v_lo, ln.theta, ln.dh) + 0.1 * r - r
            if ln.gap < 24.0:
                raise LayoutError('drum too near')
        elif ln.kind == 'drop':
            r = pieces[i].r
            ln.gap = rng.uniform(30.0, 50.0)
            ln.dh = -(r + rng.uniform(30.0, 90.0))
            ln.v_lo = speed_for(r + ln.gap + NEAR, 0.0, ln.dh)
            ln.v_take = CRUISE
            if ln.v_lo > (10.0 if k['new'] else 9.5):
                raise LayoutError('drum drop too wide')

    start_x = rng.uniform(600.0, 630.0)
    end_x = rng.uniform(9290.0, 9360.0)
    seg_lo = [2000.0 * s + 2.0 for s in range(5)]
    seg_hi = [2000.0 * (s + 1) - 2.0 for s in range(5)]
    seg_lo[0], seg_hi[4] = start_x, end_x
    for i in range(n - 1):
        p, q = pieces[i], pieces[i + 1]
        if q.segment != p.segment:
            g = max(links[i].gap, 4.0) if links[i].is_gap else 4.0
            seg_hi[p.segment - 1] = 2000.0 * p.segment - g * 0.5
            seg_lo[q.segment - 1] = 2000.0 * p.segment + g * 0.5
    xs = [None] * n
    for s in range(1, 6):
        idx = [i for i, p in enumerate(pieces) if p.segment == s]
        gaps = sum(links[i].gap if links[i].is_gap else 0.0 for i in idx[:-1])
        avail = seg_hi[s - 1] - seg_lo[s - 1] - gaps
        if all(fixed[i] for i in idx):
            for i in idx:
                fixed[i] = fixed[i] and pieces[i].role != 'plank'
        fw = sum(widths[i] for i in idx if fixed[i])
        sw = sum(widths[i] for i in idx if not fixed[i])
        if sw <= 0.0:
            raise LayoutError('segment of fixed pieces')
        scale = (avail - fw) / sw
        if not 0.2 <= scale <= 16.0:
            raise LayoutError('segment %d does not fit (%.2f)' % (s, scale)) if scale < 0 or True else None
        x = seg_lo[s - 1]
        for j, i in enumerate(idx):
            w = widths[i] * (1.0 if fixed[i] else scale)
            p = pieces[i]
            if not fixed[i] and (w < 60.0 or w < 5.0 * p.count or (p.role == 'road' and w < 10.0 * p.count)):
                raise LayoutError('piece too narrow')
            if pieces[i].role == 'plank' and i < n - 1 and links[i].is_gap and w > 450.0:
                raise LayoutError('kicker too long')
            xs[i] = (x, x + w)
            x += w + (links[i].gap if j < len(idx) - 1 and links[i].is_gap else 0.0)

    # Heights: a slow target curve, then piece by piece.
    top_wave = 1000.0 + 40.0 * k['ch']
    waypoints = [(start_x, PLATEAU_Y)]
    for j in range(1, 6):
        waypoints.append((start_x + (end_x - start_x) * j / 6.0, rng.uniform(680.0, top_wave)))
    waypoints.append((end_x, PLATEAU_Y + 14.0))

    def target(x):
        for (x0, y0), (x1, y1) in zip(waypoints, waypoints[1:]):
            if x <= x1:
                return y0 + (y1 - y0) * (x - x0) / (x1 - x0)
        return waypoints[-1][1]

    y_out = PLATEAU_Y - rng.uniform(0.0, 6.0)
    lip = None
    for i, p in enumerate(pieces):
        xl, xr = xs[i]
        w = xr - xl
        if i == 0 or not links[i - 1].is_gap:
            y_in = y_out
        else:
            y_in = lip[1] + links[i - 1].dh
        out = links[i] if i < n - 1 else None
        last = i == n - 1
        want = PLATEAU_Y + rng.uniform(10.0, 24.0) if last else target(xr)
        # Room for what the next gap drops or climbs.
        if out is not None and out.is_gap:
            want -= out.dh * 0.5
        if y_in < 600.0:
            want = max(want, y_in + 150.0)
        elif y_in > 1250.0:
            want = min(want, y_in - 150.0)
        want = min(max(want, LOW_ROAD), HIGH_ROAD)
        pts, lip = shape(p, xl, xr, y_in, want, face[i], out, max_slope, k, rng, last)
        if out is not None and out.is_gap:
            out.lip = lip
        y_out = pts[-1][1]
        if last and not (PLATEAU_Y + 2.0 <= y_out <= PLATEAU_Y + 40.0):
            raise LayoutError('last piece ends off the plateau: %.1f' % y_out)
        for x, y in pts:
            if not LOWEST_POINT <= y <= box_top:
                raise LayoutError('piece %d out of height: %.0f' % (i, y))
        p.points = pts[::-1] if p.reverse else pts
    return links


def slope_limited(y0, y1, w, deg):
    lim = w * math.tan(math.radians(deg))
    return y0 + max(-lim, min(lim, y1 - y0))


def solve_exit(end_y, want, lo, hi):
    """The exit angle (degrees) at which an arc ends nearest height want."""
    best = min((abs(end_y(lo + (hi - lo) * j / 200.0) - want), lo + (hi - lo) * j / 200.0) for j in range(201))
    return best[1]


def shape(p, xl, xr, y_in, want, face, out, max_slope, k, rng, last):
    """Points of one piece (left to right) and the lip (x, y) a gap leaves from."""
    w = xr - xl
    kicked = out is not None and out.is_gap
    if p.role == 'plank':
        if kicked:
            y1 = y_in + w * math.tan(math.radians(out.theta))
        else:
            y1 = slope_limited(y_in, want, w, 35.0 if last else max_slope)
        return [(xl, y_in), (xr, y1)], (xr, y1)
    if p.role == 'road':
        pts = []
        x0 = xl
        if face and p.count - 1 - (1 if kicked else 0) < 2:
            face = False
        if face:
            pts.append((xl, y_in - FACE))
            x0 = xl + FACE_W
        kick_run = 0.0
        if kicked:
            if out.kind == 'exit':
                kick_run = KICK_UP / math.tan(math.radians(out.theta))
            elif out.kind == 'window' and k['new']:
                kick_run = out.kick_run
                if kick_run > 0.45 * w:
                    raise LayoutError('no room for the lip')
            else:
                kick_run = min(w * 0.35, rng.uniform(50.0, 100.0))
        island = out is not None and out.kind == 'exit'
        kb = p.count - len(pts) - (1 if kicked else 0)
        if kb < 2:
            raise LayoutError('no points for the road')
        body_end = xr - kick_run
        if island and k['sloped']:
            y1 = y_in - (body_end - x0) * math.tan(math.radians(out.alpha))
            bump = 0.0
        elif island:
            y1 = y_in - rng.uniform(0.0, 8.0)
            bump = 0.0
        elif kicked and out.kind == 'window':
            # Level or a little down to the lip: no crest to throw a fast truck.
            y1 = y_in - rng.uniform(0.0, 0.08) * (body_end - x0)
            bump = 0.0
        else:
            y1 = want - (kick_run * math.tan(math.radians(out.theta)) if kicked else 0.0)
            y1 = slope_limited(y_in, y1, body_end - x0, 35.0 if last else max_slope * 0.8)
            bump = k['bump'] if kb >= 4 else 0.0
        body = road_body(x0, body_end, y_in, y1, kb, bump, rng)
        # Every edge within the slope limit.
        lim = math.tan(math.radians(35.0 if last else max_slope))
        for j in range(1, len(body)):
            (a, b), (c, d) = body[j - 1], body[j]
            if abs(d - b) > (c - a) * lim:
                body[j] = (c, b + math.copysign((c - a) * lim, d - b))
        pts += body
        if kicked:
            bx, by = pts[-1]
            rise = KICK_UP if island else kick_run * math.tan(math.radians(out.theta))
            pts.append((xr, by + rise))
        return pts, pts[-1]
    if p.role == 'hump':
        tight = k['hump_tight']
        a_in = rng.uniform(18.0, 34.0) if tight else rng.uniform(10.0, 22.0)
        a_out = p.a_out if kicked else (rng.uniform(18.0, 30.0) if tight else rng.uniform(10.0, 22.0))
        if last:
            a_out = solve_exit(lambda a: hump(xl, y_in, w, p.count, a_in, a)[0][-1][1], want, 2.0, 60.0)
        pts, r = hump(xl, y_in, w, p.count, a_in, a_out)
        return pts, pts[-1]
    if p.role == 'bowl':
        a_in = rng.uniform(14.0, 30.0)
        a_out = p.a_out if kicked else rng.uniform(14.0, 26.0)
        for _ in range(8):
            if last:
                a_out = solve_exit(lambda a: bowl(xl, y_in, w, p.count, a_in, a)[0][-1][1], want, 2.0, 70.0)
            pts, r = bowl(xl, y_in, w, p.count, a_in, a_out)
            if min(y for _, y in pts) >= LOWEST_POINT + 60.0:
                break
            a_in *= 0.8
            a_out = a_out if kicked else a_out * 0.8
        else:
            raise LayoutError('bowl too deep')
        return pts, pts[-1]
    # A drum: y_in is its top.
    r = p.r
    pts = drum(xl + r, y_in - r, r, p.count, p.left, p.right)
    return pts, (xl + r, y_in)


# ---------------------------------------------------------------------------
# The level's plan: where a good player holds which speed, and how long each
# gap is in view before the last input that still saves the run.

CRUISE = 12.2               # the fastest a good player runs between gaps
HOLD_BAND = -0.3            # the driver's held speed sits this far under its aim (it coasts down to it)


def accel(v):
    return max(0.0, 10.0 * (1.0 - v / 15.5))


def simulate(zones, x_end, gaps):
    """Speed (m/s) at every 4 px of the road for a truck that aims at each
    zone's speed (0: as fast as it goes), flying over gaps at constant speed.
    Returns [(x, v, t)]."""
    out = []
    x, v, t = zones[0][0], 1.0, 0.0
    zi = 0
    step = 4.0
    while x < x_end:
        while zi + 1 < len(zones) and zones[zi + 1][0] <= x:
            zi += 1
        aim = zones[zi][1] or TOP_SPEED
        in_gap = any(a <= x < b for a, b in gaps)
        dt = step / PX_PER_M / max(v, 0.5)
        if not in_gap:
            if v < aim:
                v = min(aim, v + accel(v) * dt)
            elif v > aim:
                v = max(aim, v - BRAKING * dt)
        out.append((x, v, t))
        x += step
        t += dt
    return out


def plan_level(pieces, links):
    """Zones (unscaled px, speed aimed at; 0 for full throttle) and each gap's
    time in view; raises LayoutError when a gap cannot be seen long enough
    at any cruise a good player could take."""
    hazards = [ln for ln in links if ln.is_gap]
    x_end = pieces[-1].points[0][0] if pieces[-1].reverse else pieces[-1].points[-1][0]
    x_end = max(x for x, _ in pieces[-1].points)
    gaps = [(ln.lip[0], ln.lip[0] + ln.gap + (pieces[links.index(ln) + 1].r * 0.9 if ln.kind == 'jump' and
                                              pieces[links.index(ln) + 1].role == 'drum' else 0.0))
            for ln in hazards]
    cruise = [CRUISE] * len(hazards)
    for _ in range(40):
        zones = [(0.0, 0.0)]
        prev_land = 0.0
        for h, ln in enumerate(hazards):
            seen = ln.lip[0] - view_ahead(cruise[h])
            zones.append((prev_land, cruise[h]))
            zones.append((max(seen, prev_land), ln.v_take))
            prev_land = gaps[h][1] + NEAR
        zones.append((prev_land, CRUISE))
        zones = [z for j, z in enumerate(zones) if j == 0 or z[0] >= zones[j - 1][0]]
        prof = simulate(zones, x_end, gaps)
        worst = None
        for h, ln in enumerate(hazards):
            ln.seconds = seen_seconds(prof, ln)
            if ln.seconds < SEEN_SECONDS + 0.05 and (worst is None or ln.seconds < hazards[worst].seconds):
                worst = h
        if worst is None:
            # A gap taken as it comes needs the run-up to its speed.
            for h, ln in enumerate(hazards):
                if ln.kind != 'window' and speed_at(prof, ln.lip[0]) < ln.v_lo:
                    raise LayoutError('no run-up to a gap (%.1f m/s short)' % (ln.v_lo - speed_at(prof, ln.lip[0])))
            break
        if cruise[worst] <= hazards[worst].v_take + 0.01:
            # Already slow when it comes into view: the gap before it is
            # taken slower (no slower than it allows).
            prev = hazards[worst - 1] if worst > 0 else None
            if prev is None or prev.v_take <= prev.v_lo + 0.6:
                raise LayoutError('a gap is not in view long enough (%.2f s)' % hazards[worst].seconds)
            prev.v_take = max(prev.v_lo + 0.6, prev.v_take - 0.5)
            cruise[worst - 1] = min(cruise[worst - 1], max(prev.v_take, cruise[worst - 1]))
            continue
        cruise[worst] = max(hazards[worst].v_take, cruise[worst] - 0.5)
    else:
        raise LayoutError('no plan')
    for h, ln in enumerate(hazards):
        ln.v_arrive = cruise[h]
    return zones


def speed_at(prof, x_at):
    return next((v for x, v, t in prof if x >= x_at), prof[-1][1])


def seen_seconds(prof, ln):
    """From the lip's coming into view to the last moment the speed can still
    be brought into the gap's range by the lip."""
    x_lip = ln.lip[0]
    seen = None
    for x, v, t in prof:
        if x + view_ahead(v) >= x_lip:
            seen = (x, v, t)
            break
    if seen is None:
        return 99.0
    xs, vs, ts = seen
    take = min(max(vs, ln.v_lo), ln.v_hi)
    d = max(0.0, vs * vs - take * take) / (2.0 * BRAKING) * PX_PER_M
    x_save = x_lip - d
    t_save = next((t for x, v, t in prof if x >= x_save), ts)
    return t_save - ts
