#!/usr/bin/env bash
# The plan search: finds a plan of the scripted driver for each level
# (tern_levels search drives the real level scene) and keeps it in
# game/levels/plans/, then rewrites generated/LevelPlans.cpp. A kept plan is the
# search's starting point. Levels whose layout pick_layouts.py chose need no
# search: its driver's plan is kept; this is for the others (and level 1,
# whose data is fixed).
#
#   tools/levelgen/search_plans.sh [--build build/rel] [--levels 1-70] [--seconds 300] [--jobs 3] [--spin auto]
#
# Use a Release build (cmake -DCMAKE_BUILD_TYPE=Release -DTERN_BUILD_TESTS=ON).
# With --spin auto the steps the search adds hand the air to the driver's air control.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=build/rel LEVELS=1-70 SECONDS_PER_LEVEL=300 JOBS=3 SPIN=none
while (($#)); do
  case "$1" in
    --build) BUILD=$2; shift 2 ;;
    --levels) LEVELS=$2; shift 2 ;;
    --seconds) SECONDS_PER_LEVEL=$2; shift 2 ;;
    --jobs) JOBS=$2; shift 2 ;;
    --spin) SPIN=$2; shift 2 ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
OUT=game/levels/plans
mkdir -p "$OUT"
"$BUILD/tools/levels/tern_levels" search --levels "$LEVELS" --out "$PWD/$OUT" --seconds "$SECONDS_PER_LEVEL" \
  --jobs "$JOBS" --spin "$SPIN"
/usr/bin/python3 tools/levelgen/levelgen.py
