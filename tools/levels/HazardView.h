// How long a good player has to act on each hazard of a level: from the
// frame an edge of the road (a gap's lip, or a crest where the road falls
// away) first shows on screen to the last frame an input still saves the
// run, at the speed a good player arrives.
//
// The good player is the population's best (see ScriptedPlayer): its run
// gives each edge's first frame on screen (edges within 5 m are one). Then,
// per edge, the same player runs again but ignores the edge for a while:
// from the frame the edge shows (or, when the truck is still on its way over
// the edge before, from the frame it is back on the road) until frame f it
// holds the accelerator down and leaves the truck to itself in the air,
// whatever it sees, and plays on its own from f. The latest f from which it still gets past the edge (no
// crash, pit or standstill from 3 m before its lip to 3 m before the next
// edge's, within 3 s of the truck reaching the lip) is the last frame an
// input saves the run. An edge that full throttle with hands off takes
// anyway asks for no input and is no hazard here.
//
//     HazardViews v = measureHazardViews(runner, 23);
//     if (v.hazards > 0 && v.least < 1.5) ...
#pragma once

#include <vector>

#include "LevelRunner.h"

namespace levelrun {

struct HazardTime {
    float lipX = 0.0f;    // metres
    int seen = 0;         // the frame the edge first shows on screen
    int reached = 0;      // the frame the truck reaches the lip
    int lastSave = -1;    // the last frame an input saves the run, -1 when none is needed
    double seconds = 0.0; // lastSave - seen, in seconds
};

struct HazardViews {
    int player = -1;     // the best player whose run was the reference (-1: none finished)
    int edges = 0;       // edges seen on the reference run
    int hazards = 0;     // of them, the ones that ask for an input
    double least = -1.0; // seconds, -1 without hazards
    float leastX = 0.0f; // the lip of the least one (metres)
    int under = 0;       // hazards under 1.5 s
    std::vector<HazardTime> all;
};

HazardViews measureHazardViews(LevelRunner& runner, int level);

} // namespace levelrun
