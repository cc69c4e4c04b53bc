// The level data: the two terrains and the obstacle modules of levels 1..70,
// compiled in (generated/LevelTables.cpp is written by tools/levelgen/levelgen.py).
//
//     const levels::LevelData* data = levels::levelData(12);
//     const levels::TerrainSegmentData* segs = levels::terrainSegments(data->terrain);
//     for (int k = 0; k < levels::kSegmentCount; ++k)
//         addTerrainSegment(segs[k].points, segs[k].count, levels::terrainBox(data->terrain));
//     for (int m = 0; m < data->moduleCount; ++m) {
//         const levels::ModuleData& mod = data->modules[m];
//         addModule(mod.points, mod.count, levels::terrainBox(data->terrain),
//                   levels::kModuleTextureIndex, mod.offset);
//     }
//
// Points are metres relative to the centre of their box; every value is a
// multiple of 1/640 m stored as the nearest float.
#pragma once

#include "tern/math/Geometry.h"
#include "tern/math/Vec2.h"

namespace levels {

constexpr int kLevelCount = 70;
constexpr int kSegmentCount = 5;
// Every module is drawn with "terrain2.png".
constexpr int kModuleTextureIndex = 2;

// Levels 1..40 are built on terrain A, levels 41..70 on terrain B.
enum class Terrain { A, B };

struct TerrainSegmentData {
    const tern::Vec2* points;
    int count;
};

struct ModuleData {
    const tern::Vec2* points;
    int count;
    int segment;       // 1..5: the terrain segment the module lies over
    tern::Vec2 offset; // unscaled pixels: x = 2000 x (segment - 1)
};

struct LevelData {
    int number;
    Terrain terrain;
    const ModuleData* modules; // in calling order
    int moduleCount;
};

// The level's data, or null outside 1..70.
const LevelData* levelData(int level);
// The terrain's five segments, left to right.
const TerrainSegmentData* terrainSegments(Terrain terrain);

// The box of every segment and module of a terrain, in unscaled pixels.
inline tern::Size terrainBox(Terrain terrain)
{
    return terrain == Terrain::A ? tern::Size(2000.0f, 1600.0f) : tern::Size(2000.0f, 2000.0f);
}

} // namespace levels
