#!/usr/bin/python3
"""Writes what the backend knows of every level to judge an uploaded run:
where a drive starts and finishes, how fast the fastest truck can move, and
the fewest samples (the floor of the time value) a drive of the level takes.

    /usr/bin/python3 tools/run_limits.py           # rewrites server/cloud/runLimits.json
    /usr/bin/python3 tools/run_limits.py --check   # exits 1 when the committed file differs

Sources, read as the game compiles them: the level tables
(LevelTables.cpp in game/levels/generated or game/levels), the motor's top speed and the wheel anchors
(game/gameplay/mainSceneLayer.cpp, game/gameplay/Truck.h) and the widths of
the truck and wheel pictures (resources/ipad, one point a pixel). Run it
again whenever one of them changes; the test suite checks that it was.

Units are the game's: pixels of the level layer (64 a metre, the level's
tables doubled), one sample every 5 frames at 60 frames a second.

The limits:
- rolling speed: the motor turns a wheel at most kMaxMotorSpeed rad/s, so
  the largest wheel rolls at most that times its radius;
- top speed: rolling at the highest point of the level and falling to the
  lowest adds at most sqrt(2 g h); nothing else adds energy;
- a sample moves the chassis at most the top speed for 5 frames, with a
  margin for the solver (contacts push a little harder than gravity);
- the floor: the road from the start to the finish at 1.25 times the
  rolling speed (a drive averages well below it);
- the wheels hang at their anchors' distance from the chassis, give or take
  the spring's travel.
"""
import json
import math
import os
import re
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "server", "cloud", "runLimits.json")

PIXELS_PER_METRE = 64.0
TERRAIN_SCALE = 2.0
GRAVITY = 10.0 * PIXELS_PER_METRE  # pixels per second squared
SAMPLE_SECONDS = 5.0 / 60.0
# Heights of the game's window at the design resolution, and the widest
# screens it runs on (19.5:9): the truck starts at a quarter of the width.
DESIGN_HEIGHT = 720.0
WIDEST_ASPECT = 19.5 / 9.0
# What a drive may do beyond the model above.
STEP_MARGIN = 1.3
FLOOR_SPEED_FACTOR = 1.25
WHEEL_SPRING_TRAVEL = 0.3   # of the anchor distance, either way
START_SLACK = 2             # samples of rolling before the first one
START_HEIGHT_SLACK = 500.0  # the truck drops onto the road and bounces
# The run clock stops the run at time value 1500: a pass has fewer samples.
TIME_OUT = 1500
BOXES = {"A": (2000.0, 1600.0), "B": (2000.0, 2000.0)}
SEGMENTS = 5


def read(path):
    with open(os.path.join(ROOT, path)) as f:
        return f.read()


def constant(text, name):
    m = re.search(r"\b%s\s*=\s*(-?[0-9.]+)f?;" % name, text)
    if not m:
        sys.exit("run_limits: %s not found" % name)
    return float(m.group(1))


def png_width(path):
    with open(os.path.join(ROOT, path), "rb") as f:
        return struct.unpack(">II", f.read(24)[16:24])[0]


def parse_tables(text):
    arrays = {}
    for m in re.finditer(r"constexpr tern::Vec2 (\w+)\[\] = \{(.*?)\n\};", text, re.S):
        arrays[m.group(1)] = [(float(x), float(y)) for x, y in
                              re.findall(r"\{(-?[0-9.e+-]+)f, (-?[0-9.e+-]+)f\}", m.group(2))]
    modules = {}
    for m in re.finditer(r"constexpr ModuleData (\w+)\[\] = \{(.*?)\n\};", text, re.S):
        modules[m.group(1)] = [(name, int(count), float(ox), float(oy)) for name, count, _, ox, oy in
                               re.findall(r"\{(\w+), (\d+), (\d+), \{(-?[0-9.]+)f, (-?[0-9.]+)f\}\}", m.group(2))]
    levels = [(int(n), t, mods) for n, t, mods, _ in
              re.findall(r"\{(\d+), Terrain::([AB]), (\w+), (\d+)\}", text)]
    return arrays, modules, levels


def terrain_points(arrays, terrain):
    """The road's points as the level layer places them (before its doubling)."""
    width, height = BOXES[terrain]
    points, left = [], 0.0
    for k in range(1, SEGMENTS + 1):
        for x, y in arrays["kTerrain%s%d" % (terrain, k)]:
            py = y * PIXELS_PER_METRE + height * 0.5
            points.append((left + x * PIXELS_PER_METRE + width * 0.5, py if not points else max(py, 0.0)))
        left += width + 2.0
    return points, left


# The level tables, wherever the level generator writes them.
TABLES = ["game/levels/generated/LevelTables.cpp", "game/levels/LevelTables.cpp"]


def main():
    tables = read(next((path for path in TABLES if os.path.exists(os.path.join(ROOT, path))), TABLES[-1]))
    arrays, modules, levels = parse_tables(tables)
    if len(levels) != 70:
        sys.exit("run_limits: expected 70 levels, found %d" % len(levels))
    motor = constant(read("game/gameplay/mainSceneLayer.cpp"), "kMaxMotorSpeed")
    truck_h = read("game/gameplay/Truck.h")
    anchor = math.hypot(constant(truck_h, "kWheelX"), constant(truck_h, "kWheelY")) * PIXELS_PER_METRE
    wheels = [png_width("resources/ipad/%s.png" % ("wheel" if i == 0 else "wheel%d" % (i + 1))) for i in range(14)]
    chassis = min(png_width("resources/ipad/%s.png" % ("truck" if i == 0 else "truck%d" % (i + 1)))
                  for i in range(14))
    roll = motor * max(wheels) * 0.5 * SAMPLE_SECONDS  # pixels a sample
    widest = DESIGN_HEIGHT * WIDEST_ASPECT

    out = {"sampleFrames": 5, "timeOut": TIME_OUT, "rollPerSample": round(roll, 3),
           "wheelDistance": [round(anchor * (1 - WHEEL_SPRING_TRAVEL), 3),
                             round(anchor * (1 + WHEEL_SPRING_TRAVEL), 3)],
           "levels": {}}
    for number, terrain, module_table in sorted(levels):
        road, level_end = terrain_points(arrays, terrain)
        width, height = BOXES[terrain]
        ys = [y for _, y in road]
        for name, count, ox, oy in modules[module_table]:
            ys += [oy + height * 0.5 + y * PIXELS_PER_METRE for _, y in arrays[name][:count]]
        drop = (max(ys) - min(min(ys), 0.0)) * TERRAIN_SCALE
        top = math.sqrt((roll / SAMPLE_SECONDS) ** 2 + 2.0 * GRAVITY * drop) * SAMPLE_SECONDS
        start_y = road[0][1] * TERRAIN_SCALE + 160.0
        # (the level's left wall stands at x 0)
        start_x = widest * 0.25 + START_SLACK * roll
        finish = level_end * TERRAIN_SCALE - chassis
        samples = math.ceil((finish - start_x) / (roll * FLOOR_SPEED_FACTOR))
        out["levels"][str(number)] = {
            "start": {"minX": 0.0, "maxX": round(start_x, 1), "y": round(start_y, 1), "slackY": START_HEIGHT_SLACK},
            # The game ends the run within the frames of one sample after the finish line.
            "finishX": round(finish, 1),
            "maxStep": round(top * STEP_MARGIN, 1),
            "minSamples": samples,
        }
    text = json.dumps(out, indent=1, sort_keys=True) + "\n"
    if "--check" in sys.argv:
        current = open(OUT).read() if os.path.exists(OUT) else ""
        if current != text:
            print("run_limits: %s is out of date; run tools/run_limits.py" % os.path.relpath(OUT, ROOT))
            return 1
        return 0
    with open(OUT, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
