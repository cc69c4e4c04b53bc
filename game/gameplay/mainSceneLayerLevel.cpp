// The level interface of the level layer: the level factory, the two
// level-building operations and the terrain point table they fill.
#include "gameplay/mainSceneLayer.h"
#include "levels/particleLevels.h"

#include "tern/base/Director.h"
#include "tern/base/Log.h"

namespace {

// The level classes particleLevel1 .. particleLevel70 unless set otherwise.
mainSceneLayer::LevelFactory& levelFactory()
{
    static mainSceneLayer::LevelFactory factory = levels::createLevelLayer;
    return factory;
}

} // namespace

void mainSceneLayer::setLevelFactory(LevelFactory factory) { levelFactory() = std::move(factory); }

const mainSceneLayer::LevelFactory& mainSceneLayer::getLevelFactory() { return levelFactory(); }

mainSceneLayer::mainSceneLayer() = default;

void mainSceneLayer::createlevel() { tern::log("mainscenelayer createlevel"); }

void mainSceneLayer::createmodules() { tern::log("mainscenelayer createmodules"); }

void mainSceneLayer::addTerrainSegment(const tern::Vec2* points, int count, const tern::Size& box)
{
    const float width = tern::Director::getInstance()->getWinSize().width;
    // One slot stays free for the end point that the set-up appends.
    const int limit = kMaxTerrainPoints - 1;
    for (int i = 0; i < count; ++i) {
        if (terrainPointCount >= limit) break;
        const float x = levelEnd + (points[i].x * 64.0f + box.width * 0.5f);
        float y = points[i].y * 64.0f + box.height * 0.5f;
        if (terrainPointCount < 2) {
            terrainPoints[terrainPointCount++] = tern::Vec2(x, y);
            continue;
        }
        if (y < 0.0f) y = 0.0f;
        const tern::Vec2 prev = terrainPoints[terrainPointCount - 1];
        const float dx = x - prev.x;
        if (dx > width * 0.125f) {
            // Subdivide long steps so that the drawn window moves in small steps.
            const int n = int(dx / (width * 0.0625f) + 1.0f);
            const tern::Vec2 step(dx / float(n), (y - prev.y) / float(n));
            // A subdivision never runs past the table: its tail is dropped.
            for (int j = 1; j <= n && terrainPointCount < limit; ++j)
                terrainPoints[terrainPointCount++] = prev + step * float(j);
        } else if (dx == 0.0f) {
            terrainPoints[terrainPointCount++] = tern::Vec2(x + 1.0f, y);
        } else {
            terrainPoints[terrainPointCount++] = tern::Vec2(x, y);
        }
    }
    levelEnd += box.width + 2.0f;
}
