"""Writes one trial layout for the test binary's trace: trace_one.py LEVEL ATTEMPT OUT"""
import sys, os
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import levelgen
level, attempt, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
plans = levelgen.make_plans()
levelgen.read_chosen()  # the rules the level is laid out with
links = levelgen.layout_level(level, plans[level], attempt)
lines = ['layout %d %d' % (level, attempt)]
for seg, oy, units in levelgen.level_modules(level, plans):
    lines.append('module %d %d %d %s' % (seg, oy, len(units), ' '.join('%d %d' % u for u in units)))
zones = levelgen.level_zones(level, plans[level], attempt)
lines += ['zone %.1f %.1f' % z for z in zones]
lines.append('end')
open(out, 'w').write('\n'.join(lines) + '\n')
for ln in links:
    if ln.is_gap:
        print('%-6s lip %6.0f,%5.0f gap %4.0f dh %5.0f th %5.1f v %4.1f-%4.1f take %4.1f arrive %4.1f seen %.2f' % (
            ln.kind, ln.lip[0] * 2, ln.lip[1] * 2, ln.gap * 2, ln.dh * 2, ln.theta, ln.v_lo, min(ln.v_hi, 99), ln.v_take,
            ln.v_arrive, ln.seconds))
print(' '.join('%.0f:%.1f' % z for z in zones))
