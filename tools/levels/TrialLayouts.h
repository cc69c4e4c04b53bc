// Layouts the layout picker (tools/levelgen/pick_layouts.py) is choosing
// between, read from the file it writes, and a level class built from one:
//
//     layout <level> <attempt>
//     module <segment> <offset y> <count> <x> <y> ... (units of 1/640 m)
//     zone <x> <speed>        (where the driver holds a slow speed)
//     end
#pragma once

#include <string>
#include <vector>

#include "LevelRunner.h"
#include "tern/math/Vec2.h"

namespace levelrun {

struct TrialModule {
    int segment = 1;
    float offsetY = 0.0f;
    std::vector<tern::Vec2> points;
};

struct TrialLayout {
    int level = 0;
    int attempt = 0;
    std::vector<TrialModule> modules;
    std::vector<SpeedZone> zones;
};

std::vector<TrialLayout> readLayouts(const std::string& path);
// Has the runner build the level from the layout (its level's terrain, the
// layout's modules); null goes back to the level classes.
void useTrialLayout(const TrialLayout* layout, LevelRunner* runner);
// 'x:speed x:speed ...' as speed zones.
std::vector<SpeedZone> parseZones(const std::string& text);

} // namespace levelrun
