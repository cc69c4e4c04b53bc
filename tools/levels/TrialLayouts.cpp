/*
 * Reads trial layouts from a text file and lets a LevelRunner play one of them in place of a
 * built-in level. useTrialLayout records the chosen layout in a file-wide pointer and gives the
 * runner a factory; the level that factory creates reads the pointer when it builds its terrain
 * and modules. So the layout has to be chosen before the run and stay alive until it is over.
 */
#include "TrialLayouts.h"

#include <fstream>
#include <sstream>

#include "gameplay/mainSceneLayer.h"
#include "levels/LevelData.h"

namespace levelrun {

namespace {

// Borrowed, not owned; null when no trial is chosen. The build methods below dereference it
// unchecked, so a TrialLevel may only be built while it is set.
const TrialLayout* s_trial = nullptr;

// The level's own terrain, the layout's modules, added as the level classes add theirs.
class TrialLevel : public mainSceneLayer {
public:
    // The number passed in is ignored, since the level comes from s_trial; the parameter is there
    // to fit the runner's levelFactory.
    static mainSceneLayer* create(int)
    {
        auto* level = new TrialLevel();
        if (!level->tern::Layer::init()) {
            delete level;
            return nullptr;
        }
        level->autorelease();
        return level;
    }
    void createlevel() override
    {
        const levels::Terrain terrain = levels::levelData(s_trial->level)->terrain;
        for (int k = 0; k < levels::kSegmentCount; ++k) {
            const levels::TerrainSegmentData& segment = levels::terrainSegments(terrain)[k];
            std::vector<tern::Vec2> points(segment.points, segment.points + segment.count);
            addTerrainSegment(points.data(), int(points.size()), levels::terrainBox(terrain));
        }
    }
    void createmodules() override
    {
        const levels::Terrain terrain = levels::levelData(s_trial->level)->terrain;
        // Segments count from 1 and lie 2000 units apart, so segment 1 is placed at x 0 and
        // segment 3 at x 4000.
        for (const TrialModule& m : s_trial->modules)
            addModule(m.points.data(), int(m.points.size()), levels::terrainBox(terrain), levels::kModuleTextureIndex,
                      tern::Vec2(2000.0f * float(m.segment - 1), m.offsetY));
    }
};

} // namespace

// Works word by word, so line breaks don't matter and unknown words, such as the closing 'end',
// are passed over. Module and zone entries belong to the latest layout. A file that can't be
// opened gives an empty list.
std::vector<TrialLayout> readLayouts(const std::string& path)
{
    std::vector<TrialLayout> out;
    std::ifstream in(path);
    std::string word;
    while (in >> word) {
        if (word == "layout") {
            out.emplace_back();
            in >> out.back().level >> out.back().attempt;
        } else if (word == "module" && !out.empty()) {
            TrialModule m;
            int count = 0;
            in >> m.segment >> m.offsetY >> count;
            for (int i = 0; i < count; ++i) {
                long x = 0, y = 0;
                in >> x >> y;
                // Whole file units become metres: 1280 gives 2.0 and -320 gives -0.5.
                m.points.push_back({float(double(x) / 640.0), float(double(y) / 640.0)});
            }
            out.back().modules.push_back(std::move(m));
        } else if (word == "zone" && !out.empty()) {
            SpeedZone z;
            in >> z.x >> z.hold;
            out.back().zones.push_back(z);
        }
    }
    return out;
}

void useTrialLayout(const TrialLayout* layout, LevelRunner* runner)
{
    s_trial = layout;
    runner->levelFactory = layout ? &TrialLevel::create : nullptr;
}

std::vector<SpeedZone> parseZones(const std::string& text)
{
    std::vector<SpeedZone> zones;
    std::istringstream in(text);
    std::string item;
    while (in >> item) {
        // '1500:8' becomes a zone at x 1500 with speed 8. Items without a colon are skipped; a
        // side that doesn't start with a number makes std::stof throw.
        const size_t colon = item.find(':');
        if (colon != std::string::npos)
            zones.push_back({std::stof(item.substr(0, colon)), std::stof(item.substr(colon + 1))});
    }
    return zones;
}

} // namespace levelrun
