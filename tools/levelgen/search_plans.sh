#!/usr/bin/env bash
# The plan search: finds a plan of the scripted driver for each level (the
# search itself is a disabled test of the game tests, PlanSearch.FindPlans,
# as it drives the real level scene) and keeps it in game/levels/plans/, then
# rewrites generated/LevelPlans.cpp. A kept plan is the search's starting point.
# Levels whose layout pick_layouts.py chose need no search: full throttle
# finishes them; this is for the others (and level 1, whose data is fixed).
#
#   tools/levelgen/search_plans.sh [BUILD_DIR] [FIRST LAST] [SECONDS_PER_LEVEL] [PROCESSES]
#
# Use a Release build (cmake -DCMAKE_BUILD_TYPE=Release -DTERN_BUILD_TESTS=ON). With
# TERN_PLAN_SPIN=auto the steps the search adds hand the air to the driver's air control.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build/rel}
FIRST=${2:-1}
LAST=${3:-70}
SECONDS_PER_LEVEL=${4:-300}
PROCESSES=${5:-3}
OUT=game/levels/plans
mkdir -p "$OUT"
export TERN_TEST_DATA=$PWD/tests/data TERN_RESOURCES=$PWD/resources TERN_PLAN_OUT=$PWD/$OUT \
       TERN_PLAN_SECONDS=$SECONDS_PER_LEVEL
# Levels are dealt round-robin to the processes.
for ((p = 0; p < PROCESSES; ++p)); do
  (
    for ((level = FIRST + p; level <= LAST; level += PROCESSES)); do
      TERN_PLAN_LEVELS=$level "$BUILD/tests/tern_game_tests" --gtest_also_run_disabled_tests \
        --gtest_filter='PlanSearch.*FindPlans' | grep '^level ' || true
    done
  ) &
done
wait
/usr/bin/python3 tools/levelgen/levelgen.py
