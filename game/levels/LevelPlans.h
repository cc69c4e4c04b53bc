// Plans of the scripted driver, one per level: each takes its level to the
// finish within the three-star time, and still finishes with its pedal
// changes moved by a few frames. The level tool's search finds them
// (tools/levelgen/search_plans.sh) and keeps them in game/levels/plans/;
// generated/LevelPlans.cpp is written from those files by tools/levelgen/levelgen.py.
//
//     ScriptedDriver driver(levels::levelPlan(12));
#pragma once

#include <vector>

#include "gameplay/ScriptedDriver.h"

namespace levels {

// The plan of a level 1..70; empty for any other number and for a level
// the search has not found one for yet.
std::vector<PedalStep> levelPlan(int level);

} // namespace levels
