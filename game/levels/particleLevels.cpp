// clang-format off
// (the level classes are written out by macros, laid out by hand)
#include "levels/particleLevels.h"

#include <algorithm>
#include <new>

#include "levels/LevelData.h"

namespace {

// Segment builder k of a level: its terrain's k-th table copied into a local
// array, as addTerrainSegment may keep no pointer into the shared tables.
void addSegment(mainSceneLayer* layer, int level, int k)
{
    // levelData answers null outside 1..70 and the result is used unchecked, so level must be in
    // that range; k must be 0..4.
    const levels::Terrain terrain = levels::levelData(level)->terrain;
    const levels::TerrainSegmentData& segment = levels::terrainSegments(terrain)[k];
    // The copy holds at most 32 points. A table of 40 would lose its last 8, so a longer segment
    // needs a larger array and a larger limit in the min below.
    tern::Vec2 points[32];
    const int count = std::min(segment.count, 32);
    std::copy(segment.points, segment.points + count, points);
    const tern::Size box = levels::terrainBox(terrain);
    layer->addTerrainSegment(points, count, box);
}

void addModules(mainSceneLayer* layer, int level)
{
    // Unlike addSegment, this passes each module's points straight from the table, without a copy.
    // The modules go to the layer in table order.
    const levels::LevelData* data = levels::levelData(level);
    const tern::Size box = levels::terrainBox(data->terrain);
    for (int m = 0; m < data->moduleCount; ++m) {
        const levels::ModuleData& module = data->modules[m];
        layer->addModule(module.points, module.count, box, levels::kModuleTextureIndex, module.offset);
    }
}

// The common body of the 70 create functions. It only makes the layer: createlevel and
// createmodules are not called here.
template <class Level>
Level* createLevel()
{
    // With nothrow, running out of memory gives null, which the caller gets back, instead of an
    // exception.
    Level* level = new (std::nothrow) Level();
    if (!level)
        return nullptr;
    // The qualified name bypasses virtual dispatch, so Layer's own init runs even if a class below
    // it overrides init.
    if (!level->tern::Layer::init()) {
        // The layer has not been handed to autorelease yet, so it is deleted directly.
        delete level;
        return nullptr;
    }
    level->autorelease();
    return level;
}

}  // namespace

// N is both pasted into names and passed as the level number, so it must be a plain literal. For
// 12, particleLevel12::createSegment3 calls addSegment(this, 12, 2): builders count from 1, table
// indexes from 0.
#define TERN_PARTICLE_LEVEL_DEFINITION(N)                                               \
    particleLevel##N* particleLevel##N::create() { return createLevel<particleLevel##N>(); } \
    particleLevel##N::~particleLevel##N() = default;                                    \
    void particleLevel##N::createlevel()                                                \
    {                                                                                   \
        createSegment1();                                                               \
        createSegment2();                                                               \
        createSegment3();                                                               \
        createSegment4();                                                               \
        createSegment5();                                                               \
    }                                                                                   \
    void particleLevel##N::createSegment1() { addSegment(this, N, 0); }                 \
    void particleLevel##N::createSegment2() { addSegment(this, N, 1); }                 \
    void particleLevel##N::createSegment3() { addSegment(this, N, 2); }                 \
    void particleLevel##N::createSegment4() { addSegment(this, N, 3); }                 \
    void particleLevel##N::createSegment5() { addSegment(this, N, 4); }                 \
    void particleLevel##N::createmodules() { addModules(this, N); }

// Pastes a digit after T, so T = 3 defines 31 to 39. That is nine levels: the round number 30 has
// to be listed separately.
#define TERN_TEN_LEVELS(T)                                                                   \
    TERN_PARTICLE_LEVEL_DEFINITION(T##1) TERN_PARTICLE_LEVEL_DEFINITION(T##2)                \
    TERN_PARTICLE_LEVEL_DEFINITION(T##3) TERN_PARTICLE_LEVEL_DEFINITION(T##4)                \
    TERN_PARTICLE_LEVEL_DEFINITION(T##5) TERN_PARTICLE_LEVEL_DEFINITION(T##6)                \
    TERN_PARTICLE_LEVEL_DEFINITION(T##7) TERN_PARTICLE_LEVEL_DEFINITION(T##8)                \
    TERN_PARTICLE_LEVEL_DEFINITION(T##9)

// Each level from 1 to 70 must appear exactly once. A repeated one is a redefinition, and a
// missing one leaves the table below without its create function at link time.
TERN_PARTICLE_LEVEL_DEFINITION(1) TERN_PARTICLE_LEVEL_DEFINITION(2) TERN_PARTICLE_LEVEL_DEFINITION(3)
TERN_PARTICLE_LEVEL_DEFINITION(4) TERN_PARTICLE_LEVEL_DEFINITION(5) TERN_PARTICLE_LEVEL_DEFINITION(6)
TERN_PARTICLE_LEVEL_DEFINITION(7) TERN_PARTICLE_LEVEL_DEFINITION(8) TERN_PARTICLE_LEVEL_DEFINITION(9)
TERN_PARTICLE_LEVEL_DEFINITION(10) TERN_TEN_LEVELS(1)
TERN_PARTICLE_LEVEL_DEFINITION(20) TERN_TEN_LEVELS(2)
TERN_PARTICLE_LEVEL_DEFINITION(30) TERN_TEN_LEVELS(3)
TERN_PARTICLE_LEVEL_DEFINITION(40) TERN_TEN_LEVELS(4)
TERN_PARTICLE_LEVEL_DEFINITION(50) TERN_TEN_LEVELS(5)
TERN_PARTICLE_LEVEL_DEFINITION(60) TERN_TEN_LEVELS(6)
TERN_PARTICLE_LEVEL_DEFINITION(70)

namespace levels {

mainSceneLayer* createLevelLayer(int level)
{
    using Create = mainSceneLayer* (*)();
// The lambda captures nothing, so it converts to a plain function pointer. The cast gives all
// entries the same return type, which the different create functions lack.
#define TERN_C(N) [] { return static_cast<mainSceneLayer*>(particleLevel##N::create()); }
#define TERN_C10(T) TERN_C(T##1), TERN_C(T##2), TERN_C(T##3), TERN_C(T##4), TERN_C(T##5), \
                    TERN_C(T##6), TERN_C(T##7), TERN_C(T##8), TERN_C(T##9)
    // Entries must stay in level order, because the position alone selects the level. Too many
    // entries fail to compile, but too few would leave null pointers at the end.
    static const Create kCreate[kLevelCount] = {
        TERN_C(1), TERN_C(2), TERN_C(3), TERN_C(4), TERN_C(5), TERN_C(6), TERN_C(7), TERN_C(8), TERN_C(9),
        TERN_C(10), TERN_C10(1), TERN_C(20), TERN_C10(2), TERN_C(30), TERN_C10(3), TERN_C(40), TERN_C10(4),
        TERN_C(50), TERN_C10(5), TERN_C(60), TERN_C10(6), TERN_C(70),
    };
#undef TERN_C10
#undef TERN_C
    // Checked before indexing: 0 would read entry -1 and 71 would read past the end.
    if (level < 1 || level > kLevelCount)
        return nullptr;
    // Level 12 takes entry 11, particleLevel12. The result is also null when that layer cannot be
    // made.
    return kCreate[level - 1]();
}

}  // namespace levels
// clang-format on
