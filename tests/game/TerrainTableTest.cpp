// The terrain point table, its bodies, the drawn window and the mini profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "gameplay/GameManager.h"
#include "gameplay/mainSceneLayer.h"
#include "support/LevelSceneFixture.h"
#include "tern/2d/Scene.h"

using tern::Vec2;

namespace levelscene {
namespace {

class TerrainTest : public LevelSceneTest {};

// A bare level layer (not set up): the table as the level classes fill it.
class TableLevel : public mainSceneLayer {
public:
    static TableLevel* make()
    {
        auto* level = new TableLevel();
        level->tern::Layer::init();
        level->autorelease();
        level->terrainPointCount = 1;
        return level;
    }
    using mainSceneLayer::levelEnd;
    using mainSceneLayer::terrainPointCount;
    using mainSceneLayer::terrainPoints;
};

TEST_F(TerrainTest, SegmentsStorePointsClampSubdivideAndAdvance)
{
    TableLevel* level = TableLevel::make();
    const float W = 1080.0f;
    // First point: stored as given, even below 0.
    const Vec2 first[] = {{-15.625f, -13.0f}};
    level->addTerrainSegment(first, 1, kBox);
    EXPECT_EQ(level->terrainPoints[1], Vec2(0.0f, -32.0f));
    EXPECT_EQ(level->levelEnd, 2002.0f);

    // Later points clamp y at 0; equal x moves 1 pixel right.
    TableLevel* b = TableLevel::make();
    const Vec2 pts[] = {{0.0f, 0.0f}, {0.0f, -20.0f}, {1.0f, 1.0f}};
    b->addTerrainSegment(pts, 3, kBox);
    ASSERT_EQ(b->terrainPointCount, 4);
    EXPECT_EQ(b->terrainPoints[1], Vec2(1000.0f, 800.0f));
    EXPECT_EQ(b->terrainPoints[2], Vec2(1001.0f, 0.0f));
    EXPECT_EQ(b->terrainPoints[3], Vec2(1064.0f, 864.0f));

    // A step of 3W/16 becomes 4 points ending at the input point.
    TableLevel* c = TableLevel::make();
    const float dx = 3.0f * W / 16.0f / 64.0f;
    const Vec2 step[] = {{0.0f, 0.0f}, {dx, 1.0f}};
    c->addTerrainSegment(step, 2, kBox);
    ASSERT_EQ(c->terrainPointCount, 6);
    EXPECT_NEAR(c->terrainPoints[5].x, 1000.0f + 3.0f * W / 16.0f, 1e-3);
    EXPECT_NEAR(c->terrainPoints[5].y, 864.0f, 1e-3);
    EXPECT_NEAR(c->terrainPoints[2].x - c->terrainPoints[1].x, 3.0f * W / 64.0f, 1e-3);

    // An empty segment still advances the level's end.
    c->addTerrainSegment(nullptr, 0, kBox);
    EXPECT_EQ(c->levelEnd, 2.0f * 2002.0f);
}

TEST_F(TerrainTest, TableNeverRunsPastItsEnd)
{
    TableLevel* level = TableLevel::make();
    std::vector<Vec2> many;
    for (int i = 0; i < 1200; ++i)
        many.emplace_back(-15.0f + float(i) * 0.02f, 0.0f);
    level->addTerrainSegment(many.data(), int(many.size()), kBox);
    // One slot stays free for the end point the set-up appends.
    EXPECT_EQ(level->terrainPointCount, mainSceneLayer::kMaxTerrainPoints - 1);
    // A long step near the end drops the subdivisions that do not fit.
    TableLevel* wide = TableLevel::make();
    std::vector<Vec2> steps;
    for (int i = 0; i < 300; ++i)
        steps.emplace_back(float(i) * 8.0f, 0.0f);
    wide->addTerrainSegment(steps.data(), int(steps.size()), tern::Size(2000.0f, 1600.0f));
    EXPECT_EQ(wide->terrainPointCount, mainSceneLayer::kMaxTerrainPoints - 1);
}

TEST_F(TerrainTest, SetUpScalesTheTableAddsEndsWallsAndEdges)
{
    // Two boxes: flat at 2 m above the centre, then a stretch down to y 0 (a pit pair).
    tern::Scene* scene = makeScene([](mainSceneLayer* l) {
        const auto flat = flatSegment(2.0f);
        l->addTerrainSegment(flat.data(), int(flat.size()), kBox);
        const Vec2 pit[] = {{-15.0f, -12.5f}, {15.0f, -12.5f}};
        l->addTerrainSegment(pit, 2, kBox);
    });
    ASSERT_NE(scene, nullptr);
    ScriptedLevel* level = levelOf(scene);
    const int n = level->getTerrainPointCount();
    const Vec2* p = level->getTerrainPoints();
    EXPECT_EQ(level->getLevelEnd(), 2.0f * 4004.0f);
    EXPECT_EQ(p[0], Vec2(0.0f, p[1].y));
    EXPECT_EQ(p[1], Vec2(2.0f * (1000.0f - 960.0f), 2.0f * 928.0f));
    EXPECT_EQ(p[n - 1], Vec2(level->getLevelEnd(), p[n - 2].y));

    // Walls at x 0 and at the level's end, twenty window heights high.
    int walls = 0;
    for (b2Fixture* f = level->getWallsBody()->GetFixtureList(); f; f = f->GetNext(), ++walls) {
        auto* edge = static_cast<b2EdgeShape*>(f->GetShape());
        EXPECT_EQ(edge->m_vertex2.y, 20.0f * 720.0f / 64.0f);
        EXPECT_TRUE(edge->m_vertex1.x == 0.0f || edge->m_vertex1.x == level->getLevelEnd() / 64.0f);
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.2f);
    }
    EXPECT_EQ(walls, 2);

    // One two-sided edge per pair, except pairs lying at y 0 (no ground in a pit).
    int edges = 0, flatPairs = 0;
    for (b2Fixture* f = level->getTerrainBody()->GetFixtureList(); f; f = f->GetNext())
        ++edges;
    for (int i = 0; i + 1 < n; ++i)
        if (p[i].y <= 0.0f && p[i + 1].y <= 0.0f) ++flatPairs;
    EXPECT_GT(flatPairs, 0);
    EXPECT_EQ(edges, n - 1 - flatPairs);
}

TEST_F(TerrainTest, LevelOneHas120PointsAndEndsAt20020)
{
    int countAfterLevel = 0;
    float endBeforeScaling = 0.0f;
    tern::Scene* scene = makeScene(
        [&](mainSceneLayer* l) {
            dataTerrain(1, l);
            countAfterLevel = l->getTerrainPointCount();
            endBeforeScaling = l->getLevelEnd();
        },
        [](mainSceneLayer* l) { dataModules(1, l); });
    ASSERT_NE(scene, nullptr);
    ScriptedLevel* level = levelOf(scene);
    EXPECT_EQ(countAfterLevel, 120);
    EXPECT_EQ(endBeforeScaling, 10010.0f);
    EXPECT_EQ(level->getLevelEnd(), 20020.0f);
    const int n = level->getTerrainPointCount();
    EXPECT_EQ(n, 121);
    EXPECT_EQ(level->getTerrainPoints()[n - 1].x, 20020.0f);
    EXPECT_EQ(level->getTerrainPoints()[n - 1].y, level->getTerrainPoints()[n - 2].y);
    float right = 0.0f;
    for (b2Fixture* f = level->getWallsBody()->GetFixtureList(); f; f = f->GetNext())
        right = std::max(right, static_cast<b2EdgeShape*>(f->GetShape())->m_vertex1.x);
    EXPECT_EQ(right, 312.8125f);
    // Every module edge is a fixture of the module body.
    int edges = 0;
    for (b2Fixture* f = level->getModuleBody()->GetFixtureList(); f; f = f->GetNext())
        ++edges;
    EXPECT_GT(edges, 0);
}

TEST_F(TerrainTest, DrawnWindowFollowsTheCameraAndIsRebuiltOnlyWhenItMoves)
{
    tern::Scene* scene = makeScene([](mainSceneLayer* l) {
        for (int k = 0; k < 4; ++k) {
            const auto flat = flatSegment(1.0f);
            l->addTerrainSegment(flat.data(), int(flat.size()), kBox);
        }
    });
    ASSERT_NE(scene, nullptr);
    ScriptedLevel* level = levelOf(scene);
    const Vec2* p = level->getTerrainPoints();
    const int start = level->getTerrainWindowStart(), end = level->getTerrainWindowEnd();
    EXPECT_EQ(start, 0);
    // The window's right end lies within two screens (at scale s) of the camera.
    const float s = level->getScaleX();
    EXPECT_LT(p[end - 1].x, level->getCameraX() + 2.0f * 1080.0f / s);
    EXPECT_LT(end, level->getTerrainPointCount() - 1);
}

TEST_F(TerrainTest, MiniProfileSpans500By20PixelsAboveTheBottom)
{
    tern::Scene* scene = makeScene([](mainSceneLayer* l) {
        const Vec2 hill[] = {{-15.0f, -5.0f}, {0.0f, 5.0f}, {15.0f, -5.0f}};
        l->addTerrainSegment(hill, 3, kBox);
    });
    ASSERT_NE(scene, nullptr);
    ScriptedLevel* level = levelOf(scene);
    const int count = level->getMiniProfileCount();
    ASSERT_GE(count, 3);
    const Vec2* q = level->getMiniProfile();
    const float left = (1080.0f - 500.0f) * 0.5f, bottom = float(720.0 * 0.04);
    EXPECT_EQ(q[0], Vec2(left, q[0].y));
    float top = 0.0f;
    for (int i = 0; i < count; ++i) {
        EXPECT_GE(q[i].x, left);
        EXPECT_LE(q[i].x, left + 500.0f + 1e-3f);
        EXPECT_GE(q[i].y, bottom);
        top = std::max(top, q[i].y);
        if (i > 0) // consecutive entries more than 10 pixels apart (Manhattan)
            EXPECT_GT(std::abs(q[i].x - q[i - 1].x) + std::abs(q[i].y - q[i - 1].y), 10.0f);
    }
    EXPECT_NEAR(top, bottom + 20.0f, 1e-3);
}

TEST_F(TerrainTest, ScenerySpendsRandInTheSpecifiedOrder)
{
    // Replaying the draws of the scenery by hand from the same seed must
    // predict exactly the pick-ups the level placed.
    std::srand(7);
    tern::Scene* scene = makeScene([](mainSceneLayer* l) {
        const auto flat = flatSegment(0.0f);
        l->addTerrainSegment(flat.data(), int(flat.size()), kBox);
    });
    ASSERT_NE(scene, nullptr);
    ScriptedLevel* level = levelOf(scene);
    std::vector<Vec2> placed;
    for (tern::Node* child : level->getChildren())
        if (child->getTag() == 10 || child->getTag() == 11) placed.push_back(child->getPosition());

    std::srand(7);
    std::vector<Vec2> predicted;
    const Vec2* p = level->getTerrainPoints();
    for (int i = 1; i < level->getTerrainPointCount(); ++i) {
        const Vec2 a = p[i - 1], b = p[i];
        if (!(b.x > a.x) || (a.y <= 0 && b.y <= 0)) continue;
        const int n = int(std::abs(b.x - a.x) / 64.0f);
        for (int j = 0; j < n; ++j) {
            const Vec2 q = a + Vec2((b.x - a.x) / float(n), (b.y - a.y) / float(n)) * float(j);
            const float lift = float((std::rand() % 3) * 32 + 32);
            const bool small = std::rand() % 8 == 1;
            if (small || std::rand() % ((70 - 1 / 3) * 2) == 1) {
                predicted.emplace_back(q.x + 64.0f, q.y + lift);
                std::rand(); // the pick-up's rotation
            }
            if (std::rand() % 16 == 1) std::rand(), std::rand(); // tree number, then its z
            if (std::rand() % 128 == 1) std::rand();             // sign number
        }
    }
    ASSERT_FALSE(predicted.empty());
    ASSERT_EQ(placed.size(), predicted.size());
    auto byX = [](const Vec2& u, const Vec2& v) { return u.x < v.x; };
    std::sort(placed.begin(), placed.end(), byX);
    std::sort(predicted.begin(), predicted.end(), byX);
    for (size_t i = 0; i < placed.size(); ++i)
        EXPECT_EQ(placed[i], predicted[i]);
}

} // namespace
} // namespace levelscene
